/*
 * Keeps the server column in step with the guild state, the selection, the filter switch and the
 * language. Each of these ends in redraw(), which rebuilds the line model and the people model of
 * each room, then notifies. The header texts are not stored: their getters look the shown server
 * up again on every read. Clicks change nothing here; they are emitted as Intent events, and the
 * selection moves only through set_selection().
 */
#include "feature_guilds/column_view.h"

#include <algorithm>

#include "feature_guilds/column_rows.h"
#include "feature_guilds/element_ids.h"
#include "feature_guilds/people_names.h"
#include "feature_guilds/server_counts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/keyed_list_model.h"

namespace feature_guilds {

using ui_kit::i18n::t;
using ui_kit::i18n::t_count;

ColumnView::ColumnView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent)
    : Entity(parent), guilds_(std::move(guilds)), lines_(new ui_kit::KeyedListModel(line_roles(), this)) {
    // The handle may be empty; shown_server() then finds nothing and the column stays without
    // lines.
    if (guilds_) subscriptions_ += framework::observe(*guilds_, [this] { redraw(); });
    // Translated texts are stored inside the rows, so a language change has to rebuild them and
    // not just notify.
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { redraw(); });
    refresh_rows();
}

QAbstractItemModel* ColumnView::lines() const {
    return lines_;
}

// Server and channel are replaced together before the single redraw, so no rows are built from a
// new server with the old server's channel.
void ColumnView::set_selection(std::optional<core_guilds::ServerId> server,
                               std::optional<core_guilds::ChannelId> channel) {
    if (server == server_ && channel == channel_) return;
    server_ = std::move(server);
    channel_ = std::move(channel);
    redraw();
}

void ColumnView::set_only_lit(bool checked) {
    framework::update([&] {
        // Set before redraw(), because refresh_rows() reads it to filter the channels.
        only_lit_ = checked;
        redraw();
    });
}

// The server is taken from the current selection, so only the room id comes from the caller. It is
// not looked up here, and without a shown server the call does nothing.
void ColumnView::join_room(const QString& room_id) {
    const auto* server = shown_server();
    if (server == nullptr) return;
    framework::update([&] {
        emit_event(core_guilds::Intent{
            core_guilds::Intent::JoinRoom{server->id, core_guilds::RoomId(room_id.toStdString())}});
    });
}

// Only asks for the channel: channel_ stays as it is until set_selection() is called.
void ColumnView::open_channel(const QString& channel_id) {
    const auto* server = shown_server();
    if (server == nullptr) return;
    framework::update([&] {
        emit_event(core_guilds::Intent{
            core_guilds::Intent::OpenChannel{server->id, core_guilds::ChannelId(channel_id.toStdString())}});
    });
}

// Rows come first, so whoever reads the models or nothing_new() on the notification finds the new
// state.
void ColumnView::redraw() {
    refresh_rows();
    notify();
}

// Null without a handle, without a selection, or when the snapshot lacks the selected server. The
// pointer leads into the snapshot, so callers use it at once and do not keep it.
const core_guilds::Server* ColumnView::shown_server() const {
    if (!guilds_ || !server_) return nullptr;
    return guilds_->snapshot().server(*server_);
}

// People models are reused across refreshes, so a room that stays keeps the same model object.
// Each shown room moves its model from members_ to the new map; what is left in members_ belongs
// to rooms that are gone. With rooms a and b before and a and c now, a's model moves over, c gets
// a new one and b's is deleted.
void ColumnView::refresh_rows() {
    const auto* server = shown_server();
    std::vector<ui_kit::KeyedListModel::Row> lines;
    std::unordered_map<std::string, ui_kit::KeyedListModel*> members;
    nothing_new_ = false;
    if (server != nullptr) {
        const auto& state = guilds_->state();
        // Room for two headings and one note; this is a capacity hint, and the vector grows if a
        // second note is needed.
        lines.reserve(server->rooms.size() + server->channels.size() + 3);
        lines.push_back(plain_line("rooms"));
        if (server->rooms.empty()) lines.push_back(plain_line("no-rooms"));
        for (const auto& room : server->rooms) {
            // Without the skip, a repeated id would no longer be found in members_, since its
            // first use erased it there, and a new model would replace the one already in the
            // first row.
            auto [it, fresh] = members.try_emplace(room.id.text(), nullptr);
            if (!fresh) continue;  // a repeated room id is drawn once
            auto held = members_.find(room.id.text());
            if (held != members_.end()) {
                it->second = held->second;
                members_.erase(held);
            } else {
                // Parented to the view, so models still in use are destroyed with it.
                it->second = new ui_kit::KeyedListModel(person_roles(), this);
            }
            it->second->set_rows(person_rows(room, state.snapshot));
            lines.push_back(room_row(*server, room, state, it->second));
        }
        lines.push_back(plain_line("channels"));
        const auto channels = visible_channels(*server, channel_, only_lit_);
        // True only with the filter on, when the server has channels but none is lit or selected.
        // A server without channels gets "no-channels" instead, so the two notes never stand
        // together.
        nothing_new_ = channels.empty() && !server->channels.empty();
        if (server->channels.empty()) lines.push_back(plain_line("no-channels"));
        if (nothing_new_) lines.push_back(plain_line("nothing-new"));
        for (const auto* channel : channels) lines.push_back(channel_row(*channel, channel_));
    }
    lines_->set_rows(std::move(lines));
    // The rooms no longer shown, after their rows (and delegates) are gone.
    for (auto& [id, model] : members_) model->deleteLater();
    // Replaced last: until here members_ holds just the leftovers that the loop above disposes of.
    members_ = std::move(members);
}

ui_kit::KeyedListModel* ColumnView::member_rows(const QString& room_id) const {
    const auto it = members_.find(room_id.toStdString());
    return it == members_.end() ? nullptr : it->second;
}

// "no-servers" needs both an own id and that person in the snapshot; before that, an empty server
// list reads as "empty". Having servers with none of them shown is "empty" too.
QString ColumnView::state() const {
    if (!guilds_) return QStringLiteral("empty");
    const auto& snapshot = guilds_->snapshot();
    if (snapshot.servers.empty()) {
        const bool signed_in = snapshot.me && snapshot.person(*snapshot.me) != nullptr;
        return signed_in ? QStringLiteral("no-servers") : QStringLiteral("empty");
    }
    return shown_server() != nullptr ? QStringLiteral("server") : QStringLiteral("empty");
}

QString ColumnView::server_name() const {
    const auto* server = shown_server();
    return server != nullptr ? qtext(server->name) : QString();
}

QString ColumnView::host_id() const {
    const auto* server = shown_server();
    return server != nullptr ? column_element_id("host", server->id.text()) : QString();
}

bool ColumnView::mascot_asleep() const {
    const auto* server = shown_server();
    return server == nullptr || count_server(*server).people == 0;
}

QString ColumnView::mascot_variant() const {
    const auto* server = shown_server();
    return server != nullptr && server->mascot_text ? qtext(*server->mascot_text) : QString();
}

// No shown server gives an empty text, while a shown server with nobody in its rooms gets a
// sentence of its own.
QString ColumnView::rooms_text() const {
    const auto* server = shown_server();
    if (server == nullptr) return {};
    const auto people = count_server(*server).people;
    return people > 0 ? t_count("guilds.in_rooms", people) : t("guilds.nobody_in_rooms");
}

QString ColumnView::live_text() const {
    const auto* server = shown_server();
    if (server == nullptr) return {};
    const auto live = count_server(*server).live;
    return live > 0 ? t_count("guilds.live_count", live) : QString();
}

QString ColumnView::invite_label() const {
    const auto* server = shown_server();
    if (server == nullptr) return {};
    return ui_kit::i18n::t_args("guilds.invite", {{"server", qtext(server->name)}}) +
           QStringLiteral(" \u00b7 ") + t("guilds.soon");
}

// False without a shown server, so it speaks of a known server that has no rooms and not of
// missing data.
bool ColumnView::no_rooms() const {
    const auto* server = shown_server();
    return server != nullptr && server->rooms.empty();
}

bool ColumnView::no_channels() const {
    const auto* server = shown_server();
    return server != nullptr && server->channels.empty();
}

// Worked out by the last refresh_rows(), unlike the getters above, which compute on each call.
bool ColumnView::nothing_new() const {
    return nothing_new_;
}

}  // namespace feature_guilds
