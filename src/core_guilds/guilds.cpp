/*
 * Keeps the snapshot and the joined room consistent as source events and the user's own actions
 * come in. The rules live in GuildsState, a plain record; Guilds forwards each change to it and
 * notifies afterwards, so whoever reacts reads the finished state.
 */
#include "core_guilds/guilds.h"

#include <algorithm>

namespace core_guilds {

// The pointers lead into `snapshot` itself, so they must not be kept past an event that replaces
// the model.
JoinedPlace find_joined(const Snapshot& snapshot, const JoinedRoom& joined) {
    const Server* server = snapshot.server(joined.server);
    if (server == nullptr) return {};
    const auto room = std::ranges::find(server->rooms, joined.room, &Room::id);
    return {server, room == server->rooms.end() ? nullptr : &*room};
}

void GuildsState::apply(SourceEvent event) {
    if (auto* update = std::get_if<SourceEvent::Snapshot>(&event.value)) {
        snapshot = std::move(update->snapshot);
        // Has to follow the move, so that the room is looked up in the new model and not in the
        // old one.
        if (room && find_joined(snapshot, *room).room == nullptr) room.reset();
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

JoinedPlace Guilds::joined_place() const {
    return state_.room ? find_joined(state_.snapshot, *state_.room) : JoinedPlace{};
}

void Guilds::apply(SourceEvent event) {
    state_.apply(std::move(event));
    // Sent even if the event changed nothing, such as a MicrophoneFailed outside a room.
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
