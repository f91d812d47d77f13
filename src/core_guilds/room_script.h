#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <variant>
#include <vector>

#include "core_guilds/ids.h"
#include "core_guilds/script_clock.h"
#include "core_guilds/source_event.h"

// The timed scripts that make the example's voice room feel alive.
namespace core_guilds {

struct LockedExampleState;

enum class ScriptKind : std::uint8_t { Room = 0, Microphone = 1 };

struct ScriptAction {
    // Hand the event to the listener.
    struct Event {
        SourceEvent event;
    };
    // The person enters the room.
    struct Join {
        ServerId server;
        RoomId room;
        PersonId person;
    };
    // The person leaves the room.
    struct Leave {
        ServerId server;
        RoomId room;
        PersonId person;
    };
    std::variant<Event, Join, Leave> value;
};

struct ScriptStep {
    std::chrono::nanoseconds at;  // from the moment the script's thread starts
    ScriptAction action;
};

// The room activity after joining a room with both speakers: they speak in
// turn, the connection reconnects, the visitor drops in and leaves again.
std::vector<ScriptStep> room_activity_script(const ServerId& server, const RoomId& room);
// The reminder after the microphone was closed inside a room.
std::vector<ScriptStep> microphone_reminder_script();

// One started script. Its thread holds the state only weakly. `stop` ends it
// and waits for the thread; a record that is simply dropped (with the state's
// last handle, possibly on its own thread) only fires the stop and lets the
// thread end by itself, so no joinable thread is ever destroyed.
class RoomScript {
public:
    RoomScript(ScriptKind kind, std::uint64_t generation, std::shared_ptr<StopSignal> stop,
               std::thread thread);
    RoomScript(RoomScript&& other) noexcept;
    RoomScript& operator=(RoomScript&& other) noexcept;
    RoomScript(const RoomScript&) = delete;
    RoomScript& operator=(const RoomScript&) = delete;
    ~RoomScript();

    // Fires the stop and waits until the thread has finished. Never call it
    // on the script's own thread.
    void stop();

    [[nodiscard]] ScriptKind kind() const { return kind_; }
    [[nodiscard]] std::uint64_t generation() const { return generation_; }

private:
    void let_go();

    ScriptKind kind_;
    std::uint64_t generation_;
    std::shared_ptr<StopSignal> stop_;  // null when the state is still
    std::thread thread_;                // not joinable when still or not started
};

// The body of a script thread: waits for each step's time, then applies the
// step under the state's lock while its script is still the current one.
void run_script(std::weak_ptr<LockedExampleState> state, ScriptKind kind, std::uint64_t generation,
                std::vector<ScriptStep> steps, std::shared_ptr<StopSignal> stop,
                std::shared_ptr<ScriptClock> clock);

}  // namespace core_guilds
