#include "feature_guilds/rail_view.h"

#include <QVariantMap>

#include "feature_guilds/element_ids.h"
#include "feature_guilds/people_names.h"
#include "feature_guilds/server_counts.h"
#include "feature_guilds/summary_texts.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/keyed_list_model.h"

namespace feature_guilds {
namespace {

// The eyes' looks: resting, nobody in a room, live.
constexpr int kEyesResting = 0;
constexpr int kEyesNobody = 1;
constexpr int kEyesLive = 4;

QString unread_mark(const ServerCounts& counts) {
    if (counts.mentions > 0) return QStringLiteral("mention");
    return counts.unread > 0 ? QStringLiteral("dot") : QString();
}

ui_kit::KeyedListModel::Row server_row(const core_guilds::Server& server, const RailSelection& selection,
                                       const ActivityMap& activity) {
    const auto counts = count_server(server);
    const auto lines = server_summary(server);
    QVariantList summary;
    for (const auto& line : lines) summary.push_back(QVariantMap{{"text", line.text}, {"live", line.live}});
    const auto found = activity.find(server.id);
    const auto changes = found == activity.end() ? 0 : found->second.changes;
    const int eyes = counts.live > 0 ? kEyesLive : counts.people > 0 ? kEyesResting : kEyesNobody;
    const auto& id = server.id.text();
    return {qtext(id),
            {qtext(id), rail_element_id("server", id), rail_element_id("eyes", id),
             rail_element_id("peek", id), qtext(server.name), qtext(server.initials),
             ui_kit::i18n::t_args("guilds.server_summary",
                                  {{"server", qtext(server.name)}, {"summary", joined_summary(lines)}}),
             selection == RailSelection::of_server(server.id), eyes, QVariant::fromValue<qulonglong>(changes),
             QVariant::fromValue<qulonglong>(counts.live), QString::number(counts.live), unread_mark(counts),
             summary}};
}

}  // namespace

RailView::RailView(framework::Handle<core_guilds::Guilds> guilds, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      servers_(new ui_kit::KeyedListModel(
          {"serverId", "elementId", "eyesId", "peekId", "name", "initials", "label", "selected", "eyesMode",
           "opening", "liveCount", "liveText", "mark", "summary"},
          this)) {
    if (guilds_) {
        refresh_activity(activity_, guilds_->snapshot());
        subscriptions_ += framework::observe(*guilds_, [this] { on_guilds_changed(); });
    }
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] {
        refresh_rows();
        notify();
    });
    refresh_rows();
}

QAbstractItemModel* RailView::servers() const {
    return servers_;
}

void RailView::set_selection(RailSelection selection) {
    if (selection == selection_) return;
    selection_ = std::move(selection);
    refresh_rows();
    notify();
}

void RailView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

void RailView::on_guilds_changed() {
    if (guilds_) refresh_activity(activity_, guilds_->snapshot());
    refresh_rows();
    notify();
}

void RailView::refresh_rows() {
    std::vector<ui_kit::KeyedListModel::Row> rows;
    if (guilds_) {
        for (const auto& server : guilds_->snapshot().servers) {
            rows.push_back(server_row(server, selection_, activity_));
        }
    }
    servers_->set_rows(std::move(rows));
}

bool RailView::show_extras() const {
    if (!guilds_) return true;
    const auto& snapshot = guilds_->snapshot();
    return !(snapshot.servers.empty() && snapshot.me && snapshot.person(*snapshot.me) != nullptr);
}

QString RailView::account_text() const {
    if (guilds_) {
        const auto& snapshot = guilds_->snapshot();
        if (snapshot.me) {
            if (const auto* person = snapshot.person(*snapshot.me)) return qtext(person->name);
        }
    }
    return ui_kit::i18n::t("guilds.you");
}

QString RailView::add_label() const {
    return ui_kit::i18n::t("guilds.add_server") + QStringLiteral(" \u00b7 ") + ui_kit::i18n::t("guilds.soon");
}

void RailView::open_home() {
    framework::update([&] { emit_event(RailEvent{core_guilds::Intent{core_guilds::Intent::OpenHome{}}}); });
}

void RailView::open_server(const QString& server_id) {
    framework::update([&] {
        emit_event(RailEvent{core_guilds::Intent{
            core_guilds::Intent::OpenServer{core_guilds::ServerId(server_id.toStdString())}}});
    });
}

void RailView::open_settings() {
    framework::update([&] { emit_event(RailEvent{RailEvent::OpenSettings{}}); });
}

void RailView::open_search() {
    framework::update([&] { emit_event(RailEvent{RailEvent::Search{}}); });
}

}  // namespace feature_guilds
