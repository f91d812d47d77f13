#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core_guilds/model.h"
#include "core_guilds/room_script.h"
#include "core_guilds/script_clock.h"
#include "core_guilds/source.h"

namespace core_guilds {

// Everything the example source knows, guarded by the one lock of `LockedExampleState`.
struct ExampleState {
    std::vector<Person> people;
    std::vector<Server> servers;
    std::optional<PersonId> me;
    std::vector<RoomScript> scripts;
    // Each channel's top-level messages, oldest first; replies live inside their roots.
    std::map<ChannelKey, std::vector<Message>> messages;
    // Channels that still hold only the sample generator's first `count` messages. They are made
    // afresh for each reader rather than kept, so a large sample lives only in the view showing it;
    // the first change stores them in `messages`.
    struct GeneratedChannel {
        std::uint64_t count = 0;
        std::optional<std::string> last_text;  // kept once the home page asked for it
    };
    std::map<ChannelKey, GeneratedChannel> generated;
    std::optional<Listener> listener;
    // Which `subscribe` stored `listener`, so a stale subscription's cancel
    // leaves a newer listener alone.
    std::uint64_t listener_generation = 0;
    std::uint64_t message_counter = 0;
    std::uint64_t script_generation = 0;
    bool microphone = true;  // what the user gets on joining a room
    bool still = false;      // scripts start no thread
    std::shared_ptr<ScriptClock> clock = steady_script_clock();

    // Hands `event` to the listener, if any. Called with the lock held.
    void send_event(SourceEvent event) const;
    // Emits a Snapshot event with fresh copies of the model.
    void emit_snapshot() const;
    [[nodiscard]] Snapshot snapshot() const;
    [[nodiscard]] Room* find_room(const ServerId& server, const RoomId& room);
    // The channel's stored messages, or null when it has none; a generated channel is stored first.
    [[nodiscard]] std::vector<Message>* stored_messages(const ChannelKey& channel);
};

struct LockedExampleState {
    std::mutex mutex;
    ExampleState state;
};

}  // namespace core_guilds
