#include "core_guilds/guilds.h"

#include <algorithm>

namespace core_guilds {

void GuildsState::apply(SourceEvent event) {
    if (auto* update = std::get_if<SourceEvent::Snapshot>(&event.value)) {
        snapshot = std::move(update->snapshot);
        if (!room) return;
        // Only the first server with the id counts.
        const auto server =
            std::ranges::find_if(snapshot.servers, [&](const Server& s) { return s.id == room->server; });
        const bool listed =
            server != snapshot.servers.end() &&
            std::ranges::any_of(server->rooms, [&](const Room& r) { return r.id == room->room; });
        if (!listed) room.reset();
    } else if (event.get_if<SourceEvent::MicrophoneFailed>() != nullptr) {
        if (room) room->microphone = false;
    } else if (event.get_if<SourceEvent::RoomEnded>() != nullptr) {
        room.reset();
    }
}

void GuildsState::set_my_live(bool live) {
    if (!room || !snapshot.me) return;
    for (auto& server : snapshot.servers) {
        if (server.id != room->server) continue;
        for (auto& r : server.rooms) {
            if (r.id != room->room) continue;
            for (auto& member : r.people) {
                if (member.person == *snapshot.me) {
                    member.live = live;
                    return;
                }
            }
        }
    }
}

Guilds::Guilds(QObject* parent) : framework::Entity(parent) {}

void Guilds::apply(SourceEvent event) {
    state_.apply(std::move(event));
    notify();
}

void Guilds::set_my_live(bool live) {
    state_.set_my_live(live);
    notify();
}

void Guilds::set_room(std::optional<JoinedRoom> room) {
    state_.room = std::move(room);
    notify();
}

}  // namespace core_guilds
