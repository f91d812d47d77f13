/*
 * Looks up and copies the example community's state and passes events on to its one listener.
 */
#include "core_guilds/example_state.h"

#include <algorithm>

#include "core_guilds/example_data.h"

namespace core_guilds {

void ExampleState::send_event(SourceEvent event) const {
    if (listener) (*listener)(std::move(event));
}

void ExampleState::emit_snapshot() const {
    // Tested before the snapshot is built, so nothing is copied when there is no listener.
    if (listener) send_event(SourceEvent::Snapshot{snapshot()});
}

Snapshot ExampleState::snapshot() const {
    return Snapshot{people, servers, me};
}

Room* ExampleState::find_room(const ServerId& server, const RoomId& room) {
    for (auto& s : servers) {
        if (s.id != server) continue;
        const auto found = std::ranges::find_if(s.rooms, [&](const Room& r) { return r.id == room; });
        if (found != s.rooms.end()) return &*found;
    }
    return nullptr;
}

std::vector<Message>* ExampleState::stored_messages(const ChannelKey& channel) {
    if (const auto sample = generated.find(channel); sample != generated.end()) {
        // Must come before the erase, which destroys the count read here. With the entry gone,
        // later calls return this same list and keep the changes made to it.
        messages[channel] = generate_sample_messages(sample->second.count);
        generated.erase(sample);
    }
    const auto list = messages.find(channel);
    return list == messages.end() ? nullptr : &list->second;
}

}  // namespace core_guilds
