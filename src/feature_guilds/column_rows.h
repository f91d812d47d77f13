#pragma once

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <optional>
#include <vector>

#include "core_guilds/guilds.h"
#include "ui_kit/keyed_list_model.h"

// The lines of the server column, one list in the order they are drawn: the Rooms heading, one block per
// voice room with the people in it, the Channels heading, one row per text channel, and the note of an
// empty section; each with what its drawing decides. A line's key is its element id.
namespace feature_guilds {

// The kinds of line: "rooms" and "channels" (the headings), "room", "channel", and the notes "no-rooms",
// "no-channels" and "nothing-new".
QList<QByteArray> line_roles();
QList<QByteArray> person_roles();

// A heading or a note: a line with nothing but its kind.
ui_kit::KeyedListModel::Row plain_line(const char* kind);

// "you are here" / "empty" / "N here", then ", N live" when someone streams.
QString room_summary(const core_guilds::Server& server, const core_guilds::Room& room,
                     const core_guilds::GuildsState& state);

ui_kit::KeyedListModel::Row room_row(const core_guilds::Server& server, const core_guilds::Room& room,
                                     const core_guilds::GuildsState& state, QObject* members);
// A room block lists at most this many of its people, the first in the room's order; its summary counts
// them all. A room read from the servers may count any number of people, and the column makes every row.
inline constexpr std::size_t kRoomPeopleShown = 50;
std::vector<ui_kit::KeyedListModel::Row> person_rows(const core_guilds::Room& room,
                                                     const core_guilds::Snapshot& snapshot);
ui_kit::KeyedListModel::Row channel_row(const core_guilds::Channel& channel,
                                        const std::optional<core_guilds::ChannelId>& selected);

// The channels the Channels section lists: all of them, or with `only_lit` those with something new
// and the selected one, in the server's order.
std::vector<const core_guilds::Channel*> visible_channels(
    const core_guilds::Server& server, const std::optional<core_guilds::ChannelId>& selected, bool only_lit);

}  // namespace feature_guilds
