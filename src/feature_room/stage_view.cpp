#include "feature_room/stage_view.h"

#include <algorithm>

namespace feature_room {

StageView::StageView(framework::Handle<core_guilds::Guilds> guilds,
                     framework::Handle<core_guilds::RoomSignals> room_signals,
                     framework::Handle<Transmit> transmit, QObject* parent)
    : Entity(parent),
      guilds_(std::move(guilds)),
      room_signals_(std::move(room_signals)),
      transmit_(std::move(transmit)) {}

void StageView::set_narrow(bool narrow) {
    if (narrow == narrow_) return;
    narrow_ = narrow;
    notify();
}

void StageView::set_stage_width(double width) {
    if (width == stage_width_) return;
    stage_width_ = width;
    notify();
}

sound_pack::Side StageView::pan_of(const core_guilds::PersonId& person) const {
    using sound_pack::Side;
    if (!guilds_ || stage_width_ <= 0.0) return Side::Centre;
    const auto& joined = guilds_->room();
    if (!joined) return Side::Centre;
    const auto& servers = guilds_->snapshot().servers;
    const auto server = std::ranges::find(servers, joined->server, &core_guilds::Server::id);
    if (server == servers.end()) return Side::Centre;
    const auto room = std::ranges::find(server->rooms, joined->room, &core_guilds::Room::id);
    if (room == server->rooms.end()) return Side::Centre;
    // One row of equal tiles in arrival order.
    const auto tile = std::ranges::find(room->people, person, &core_guilds::RoomMember::person);
    if (tile == room->people.end()) return Side::Centre;
    const auto count = static_cast<double>(room->people.size());
    const auto index = static_cast<double>(tile - room->people.begin());
    const double tile_width = stage_width_ / count;
    const double ratio = (index * tile_width + tile_width / 2.0) / stage_width_;
    if (ratio < 0.4) return Side::Left;
    if (ratio > 0.6) return Side::Right;
    return Side::Centre;
}

}  // namespace feature_room
