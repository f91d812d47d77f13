/*
 * Turns the guild state into the keyed rows that the server column draws, and decides which
 * channels are listed. The functions keep no state: each reads the server, room or snapshot it is
 * given and returns fresh values. A row is a key plus a bare list of values whose order has to
 * match line_roles() or person_roles(). ColumnView assembles the whole list from them, handing
 * room_row() the people model it has just filled through person_rows().
 */
#include "feature_guilds/column_rows.h"

#include "feature_guilds/element_ids.h"
#include "feature_guilds/people_names.h"
#include "feature_guilds/server_counts.h"
#include "ui_kit/i18n/isolates.h"
#include "ui_kit/i18n/translations.h"

namespace feature_guilds {

using ui_kit::i18n::t;
using ui_kit::i18n::t_count;

namespace {

// Both ids must match, so a room with the same id on another server does not count as the joined
// one.
bool is_here(const core_guilds::Server& server, const core_guilds::Room& room,
             const core_guilds::GuildsState& state) {
    return state.room && state.room->server == server.id && state.room->room == room.id;
}

// Shared by channel_row() and visible_channels(), so the highlight and the "only lit" filter
// cannot disagree.
bool lit(const core_guilds::Channel& channel) {
    return channel.unread > 0 || channel.mentions > 0;
}

}  // namespace

// Values are matched to roles by position: plain_line(), room_row() and channel_row() each fill
// these twelve in this order. A role added, removed or moved here has to change in all three.
QList<QByteArray> line_roles() {
    return {"kind",   "itemId",  "elementId", "name", "summary", "label",
            "isHere", "members", "selected",  "lit",  "mark",    "unreadText"};
}

// The key comes from the kind alone ("rooms" gives "column-rooms"), so a kind may stand only once
// in a list.
ui_kit::KeyedListModel::Row plain_line(const char* kind) {
    const auto name = QString::fromLatin1(kind);
    const auto id = QStringLiteral("column-") + name;
    return {id,
            {name, QString(), id, QString(), QString(), QString(), false, QVariant(), false, false, QString(),
             QString()}};
}

QList<QByteArray> person_roles() {
    return {"elementId", "label", "avatarName", "isMe", "micOff", "live"};
}

// Being in the room wins over the head count and over the empty text. With three people, one of
// them live, a visitor elsewhere gets the "here" text for 3 and the live text for 1; someone
// inside gets "you are here" and the same live part.
QString room_summary(const core_guilds::Server& server, const core_guilds::Room& room,
                     const core_guilds::GuildsState& state) {
    QString base;
    if (is_here(server, room, state)) {
        base = t("guilds.you_are_here");
    } else if (room.people.empty()) {
        base = t("guilds.empty");
    } else {
        base = t_count("guilds.here", room.people.size());
    }
    const auto live = live_members(room);
    return live > 0 ? base + QStringLiteral(", ") + t_count("guilds.live_count", live) : base;
}

// `members` is only carried in the row; ColumnView owns that model and must keep it alive while
// the row is shown.
ui_kit::KeyedListModel::Row room_row(const core_guilds::Server& server, const core_guilds::Room& room,
                                     const core_guilds::GuildsState& state, QObject* members) {
    const auto summary = room_summary(server, room, state);
    const auto& id = room.id.text();
    const auto element = column_element_id("room", id);
    return {element,
            {QStringLiteral("room"), qtext(id), element, qtext(room.name), summary,
             // A screen reader's name: the isolates round a name are for drawing.
             ui_kit::i18n::without_isolates(ui_kit::i18n::t_args(
                 "guilds.room_summary", {{"room", qtext(room.name)}, {"summary", summary}})),
             is_here(server, room, state), QVariant::fromValue(members), false, false, QString(), QString()}};
}

std::vector<ui_kit::KeyedListModel::Row> person_rows(const core_guilds::Room& room,
                                                     const core_guilds::Snapshot& snapshot) {
    std::vector<ui_kit::KeyedListModel::Row> rows;
    for (const auto& member : room.people) {
        // Tested before adding, so a room of 60 people yields 50 rows while room_summary() still
        // counts 60.
        if (rows.size() == kRoomPeopleShown) break;
        const bool me = is_me(snapshot, member.person);
        const auto* person = snapshot.person(member.person);
        QString label;
        if (me) {
            label = t("guilds.you");
        } else {
            // A person missing from the snapshot still gets a row, under a general label that also
            // serves as the avatar name.
            label = person != nullptr ? qtext(person->first_name) : t("app.someone");
        }
        const auto& id = member.person.text();
        rows.push_back(
            {qtext(id),
             {column_element_id("person", id), label, person != nullptr ? qtext(person->name) : label, me,
              !member.microphone, member.live}});
    }
    return rows;
}

// A mention outranks plain unread: 2 mentions and 5 unread give the mark "mention" with the text
// "5". A quiet channel has an empty mark but the text "0". With nothing selected, the comparison
// with the empty optional is false.
ui_kit::KeyedListModel::Row channel_row(const core_guilds::Channel& channel,
                                        const std::optional<core_guilds::ChannelId>& selected) {
    QString mark;
    if (channel.mentions > 0) {
        mark = QStringLiteral("mention");
    } else if (channel.unread > 0) {
        mark = QStringLiteral("unread");
    }
    const auto& id = channel.id.text();
    const auto element = column_element_id("channel", id);
    return {element,
            {QStringLiteral("channel"), qtext(id), element, qtext(channel.name), QString(), QString(), false,
             QVariant(), selected == channel.id, lit(channel), mark, QString::number(channel.unread)}};
}

// The result points into `server.channels`, so it must be used before that server changes or goes
// away. The selected channel passes the filter even with nothing new, so it stays listed once it
// has been read.
std::vector<const core_guilds::Channel*> visible_channels(
    const core_guilds::Server& server, const std::optional<core_guilds::ChannelId>& selected, bool only_lit) {
    std::vector<const core_guilds::Channel*> out;
    for (const auto& channel : server.channels) {
        if (!only_lit || lit(channel) || selected == channel.id) out.push_back(&channel);
    }
    return out;
}

}  // namespace feature_guilds
