#pragma once

#include <QByteArray>
#include <QList>
#include <cstddef>
#include <optional>
#include <vector>

#include "core_guilds/guilds.h"
#include "core_guilds/intent.h"
#include "ui_kit/keyed_list_model.h"

// The home page's rows: one card per voice room with people, one row per "For you" item that still
// has its server and channel.
namespace feature_guilds {

QList<QByteArray> room_card_roles();
QList<QByteArray> activity_roles();

// Every room with at least one member, server by server, in order, up to `kHomeRoomCardsShown`: the page
// makes every card at once, and a server may have any number of rooms with people.
inline constexpr std::size_t kHomeRoomCardsShown = 24;
std::vector<ui_kit::KeyedListModel::Row> room_cards(const core_guilds::GuildsState& state);

struct ActivityRow {
    ui_kit::KeyedListModel::Row row;
    core_guilds::Intent intent;  // what a click asks for
};

// Nothing when the item's server or channel is not in the snapshot. `narrow` hides the where label.
std::optional<ActivityRow> activity_row(const core_guilds::ThreadActivity& item,
                                        const core_guilds::Snapshot& snapshot, bool narrow);

// The width of every cell of a wrapping grid whose cells grow from `basis` with `gap` between columns,
// so a short last row keeps the width of the rows above it; whole pixels, never below `basis`.
double home_cell_width(double available, double basis, double gap);

}  // namespace feature_guilds
