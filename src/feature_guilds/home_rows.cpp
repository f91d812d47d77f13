/*
 * Builds the home page's rows from the guild state and the "For you" items, and works out the cell
 * width of its grid. HomeView calls room_cards() and activity_row() on every refresh and hands the
 * rows to its models. An activity row comes paired with the Intent a click should emit, so the
 * view can later find the action by the row's key. Nothing is kept between calls.
 */
#include "feature_guilds/home_rows.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

#include "core_i18n/interpolate.h"
#include "feature_guilds/element_ids.h"
#include "feature_guilds/people_names.h"
#include "feature_guilds/server_counts.h"
#include "feature_guilds/summary_texts.h"
#include "ui_kit/i18n/isolates.h"
#include "ui_kit/i18n/translations.h"

namespace feature_guilds {

using ui_kit::i18n::t;
using ui_kit::i18n::t_args;
using ui_kit::i18n::t_count;

namespace {

// The key joins server and room id, so equal room ids on two servers give two cards. Each drawn
// part gets its own element id from that key: server "s1" and room "r2" give "s1-r2", then
// "home-room-s1-r2", "home-preview-s1-r2" and so on.
ui_kit::KeyedListModel::Row card_row(const core_guilds::Server& server, const core_guilds::Room& room,
                                     const core_guilds::GuildsState& state) {
    const auto key = server.id.text() + "-" + room.id.text();
    const auto live = live_members(room);
    const bool here = state.room && state.room->server == server.id && state.room->room == room.id;
    // The first live member in the room's order supplies previewSeed, which is empty when nobody
    // is live.
    const auto first_live = std::ranges::find_if(room.people, &core_guilds::RoomMember::live);
    std::vector<QString> names;
    for (const auto& member : room.people) names.push_back(person_label(member.person, state.snapshot));
    return {qtext(key),
            {qtext(server.id.text()), qtext(room.id.text()), home_element_id("room", key),
             home_element_id("preview", key), home_element_id("eyes", key), home_element_id("live", key),
             home_element_id("people", key), home_element_id("join", key), qtext(room.name),
             qtext(server.name), live > 0, live > 0 ? t_count("guilds.live_count", live) : QString(),
             name_list(names), here, here ? t("guilds.home.here") : t("guilds.home.enter"),
             first_live != room.people.end() ? qtext(first_live->person.text()) : QString()}};
}

// "<server> · #<channel>" parted just after the server's name (with its isolates, when it is written right
// to left), so that the row cuts a long server and keeps the channel after it.
core_i18n::FilledParts where_parts(const std::string& server, const std::string& channel) {
    // The argument names have to match the placeholders in the translated text; the final "server"
    // names the one after which the text is parted.
    const std::array arguments = {core_i18n::Argument{"server", server},
                                  core_i18n::Argument{"channel", channel}};
    return core_i18n::interpolate_parts(t("guilds.home.where").toStdString(), arguments, "server");
}

// The first word of a name, words split at white space; a name without a word is used whole.
QString first_word(const QString& name) {
    // Skipping empty parts lets a name with leading spaces still give its first real word.
    const auto words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    return words.isEmpty() ? name : words.front();
}

}  // namespace

// card_row() fills these sixteen values by position, so both lists must change together.
QList<QByteArray> room_card_roles() {
    return {"serverId", "roomId", "elementId", "previewId",  "eyesId", "liveId",
            "peopleId", "joinId", "roomName",  "serverName", "live",   "liveText",
            "people",   "isHere", "joinLabel", "previewSeed"};
}

// Filled by position in activity_row(). A mention sets avatarName and leaves iconPath empty;
// threads and unread channels do the opposite.
QList<QByteArray> activity_roles() {
    return {"elementId", "whereId",   "kind",  "title",      "quote",
            "whereHead", "whereTail", "label", "avatarName", "iconPath"};
}

std::vector<ui_kit::KeyedListModel::Row> room_cards(const core_guilds::GuildsState& state) {
    std::vector<ui_kit::KeyedListModel::Row> cards;
    for (const auto& server : state.snapshot.servers) {
        for (const auto& room : server.rooms) {
            // Only cards made count towards the limit, so empty rooms use none of it. With 30
            // occupied rooms, the first 24 in server and room order are returned.
            if (cards.size() == kHomeRoomCardsShown) return cards;
            if (!room.people.empty()) cards.push_back(card_row(server, room, state));
        }
    }
    return cards;
}

// The row is keyed by its element id, made of kind, server, channel and, for mentions and threads,
// the message or root id. Two mentions in one channel therefore stay apart: messages "m3" and "m4"
// in channel "c2" of server "s1" give "home-mention-s1-c2-m3" and "home-mention-s1-c2-m4". An
// unread channel needs no further part.
std::optional<ActivityRow> activity_row(const core_guilds::ThreadActivity& item,
                                        const core_guilds::Snapshot& snapshot, bool narrow) {
    using Kind = core_guilds::ThreadActivityKind;
    const core_guilds::Server* server = snapshot.server(item.server);
    if (server == nullptr) return std::nullopt;
    const auto channel = std::ranges::find(server->channels, item.channel, &core_guilds::Channel::id);
    if (channel == server->channels.end()) return std::nullopt;

    std::string key = item.server.text() + "-" + item.channel.text();
    QString kind;
    QString title;
    QString avatar;
    QString icon;
    std::optional<core_guilds::Intent> intent;
    if (const auto* mention = std::get_if<Kind::Mention>(&item.kind.value)) {
        kind = QStringLiteral("mention");
        key += "-" + mention->message.text();
        // The author may be absent from the item or unknown to the snapshot. Either way the
        // general label stands in as avatar name, and its first word goes into the title.
        const auto* author = item.author ? snapshot.person(*item.author) : nullptr;
        avatar = author != nullptr ? qtext(author->name) : t("app.someone");
        const QString first = author != nullptr ? qtext(author->first_name) : first_word(avatar);
        title = t_args("guilds.home.mention", {{"name", first}});
        intent = core_guilds::Intent::OpenChannel{item.server, item.channel};
    } else if (const auto* thread = std::get_if<Kind::Thread>(&item.kind.value)) {
        kind = QStringLiteral("thread");
        key += "-" + thread->root.text();
        title = t_count("guilds.home.thread", thread->replies);
        icon = QStringLiteral("icons/message-square.svg");
        // Opens the thread at its root, where the other two kinds open the channel.
        intent = core_guilds::Intent::OpenThread{item.server, item.channel, thread->root};
    } else {
        // The last branch takes whatever is left as an unread channel, and std::get throws if it
        // is something else. A new kind needs its own branch before this one.
        const auto& unread = std::get<Kind::UnreadChannel>(item.kind.value);
        kind = QStringLiteral("unread");
        title = t_count("guilds.home.unread", unread.count);
        icon = QStringLiteral("icons/hash.svg");
        intent = core_guilds::Intent::OpenChannel{item.server, item.channel};
    }
    const auto kind_name = kind.toStdString();
    const auto element_id = home_element_id(kind_name, key);
    const auto text = qtext(item.text);
    // Empty parts leave whereHead and whereTail blank on a narrow page; the rest of the row is the
    // same.
    const auto where = narrow ? core_i18n::FilledParts{} : where_parts(server->name, channel->name);
    // Each branch above has set `intent`, so dereferencing it here is valid; a new branch must set
    // it too.
    return ActivityRow{{element_id,
                        {element_id, home_element_id("where", kind_name + "-" + key), kind, title, text,
                         qtext(where.head), qtext(where.tail),
                         // What a screen reader is given: the isolates round a name are for drawing.
                         ui_kit::i18n::without_isolates(
                             t_args("guilds.home.row_summary", {{"title", title}, {"text", text}})),
                         avatar, icon}},
                       std::move(*intent)};
}

// n columns fit when n * basis + (n - 1) * gap is at most `available`, which solves to (available
// + gap) / (basis + gap). With 1000 available, basis 240 and gap 16, 1016 / 256 gives 3 columns;
// (1000 - 32) / 3 rounds down to 322, and the row takes 998.
double home_cell_width(double available, double basis, double gap) {
    // Without a positive basis the grid is one cell of the full width, and the division below
    // cannot meet a zero basis and gap.
    if (basis <= 0) return std::max(available, 0.0);
    // At least one column, even when none fits: 200 available with basis 240 gives one cell, which
    // the final max keeps at 240, wider than the space.
    const double columns = std::max(1.0, std::floor((available + gap) / (basis + gap)));
    // Whole pixels, so that a full row never wraps by a rounding error.
    return std::max(basis, std::floor((available - gap * (columns - 1)) / columns));
}

}  // namespace feature_guilds
