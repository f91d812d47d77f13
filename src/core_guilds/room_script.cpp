/*
 * Plays timed steps against the example state on a background thread. The two builders make lists
 * of steps with offsets from the start, and run_script waits for each offset, locks the state and
 * applies the step. A RoomScript is the owning handle for one such thread and its stop signal. A
 * script ends when its steps run out, its wait is stopped, the state is gone, or the state no
 * longer lists its kind and generation.
 */
#include "core_guilds/room_script.h"

#include <algorithm>
#include <utility>

#include "core_guilds/example_state.h"
#include "core_guilds/example_texts.h"
#include "framework/thread_name.h"

namespace core_guilds {
namespace {

using std::chrono::seconds;

ScriptStep event_at(seconds at, SourceEvent event) {
    return {at, {ScriptAction::Event{std::move(event)}}};
}

bool has_person(const Room& room, const PersonId& person) {
    return std::ranges::any_of(room.people, [&](const RoomMember& m) { return m.person == person; });
}

// Expects the state's mutex to be held, as run_script does. A join of someone already present, a
// leave of someone absent, or an unknown room changes nothing and emits no snapshot.
void apply(ExampleState& state, const ScriptAction& action) {
    if (const auto* event = std::get_if<ScriptAction::Event>(&action.value)) {
        state.send_event(event->event);
    } else if (const auto* join = std::get_if<ScriptAction::Join>(&action.value)) {
        Room* room = state.find_room(join->server, join->room);
        if (room == nullptr || has_person(*room, join->person)) return;
        room->people.push_back({join->person, true, false});
        state.emit_snapshot();
    } else if (const auto* leave = std::get_if<ScriptAction::Leave>(&action.value)) {
        Room* room = state.find_room(leave->server, leave->room);
        if (room == nullptr || !has_person(*room, leave->person)) return;
        remove_person(room->people, leave->person);
        state.emit_snapshot();
    }
}

}  // namespace

// Steps must stay in ascending time, because run_script takes them in list order. The visitor
// joins at 22 s and leaves at 34 s, so is present for 12 s.
std::vector<ScriptStep> room_activity_script(const ServerId& server, const RoomId& room) {
    const PersonId first(example_texts::kFirstSpeaker.id);
    const PersonId second(example_texts::kSecondSpeaker.id);
    const PersonId visitor(example_texts::kVisitor.id);
    std::vector<ScriptStep> steps;
    steps.push_back(event_at(seconds(2), SourceEvent::Speaking{first}));
    steps.push_back(event_at(seconds(7), SourceEvent::Speaking{std::nullopt}));
    steps.push_back(event_at(seconds(9), SourceEvent::Speaking{second}));
    steps.push_back(event_at(seconds(13), SourceEvent::Speaking{std::nullopt}));
    steps.push_back(event_at(seconds(16), SourceEvent::Reconnecting{true}));
    steps.push_back(event_at(seconds(19), SourceEvent::Reconnecting{false}));
    steps.push_back({seconds(22), {ScriptAction::Join{server, room, visitor}}});
    steps.push_back({seconds(34), {ScriptAction::Leave{server, room, visitor}}});
    return steps;
}

std::vector<ScriptStep> microphone_reminder_script() {
    std::vector<ScriptStep> steps;
    steps.push_back(event_at(seconds(3), SourceEvent::VoiceWhileMuted{}));
    return steps;
}

RoomScript::RoomScript(ScriptKind kind, std::uint64_t generation, std::shared_ptr<StopSignal> stop,
                       std::thread thread)
    : kind_(kind), generation_(generation), stop_(std::move(stop)), thread_(std::move(thread)) {}

// The source is left with no signal and no joinable thread, so its destructor neither stops nor
// detaches the moved script.
RoomScript::RoomScript(RoomScript&& other) noexcept
    : kind_(other.kind_),
      generation_(other.generation_),
      stop_(std::move(other.stop_)),
      thread_(std::move(other.thread_)) {}

RoomScript& RoomScript::operator=(RoomScript&& other) noexcept {
    if (this != &other) {
        // Must come before the moves: assigning over a joinable std::thread terminates the
        // program.
        let_go();
        kind_ = other.kind_;
        generation_ = other.generation_;
        stop_ = std::move(other.stop_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

RoomScript::~RoomScript() {
    let_go();
}

void RoomScript::let_go() {
    if (stop_) stop_->fire();
    // This may run on the script's own thread (it can hold the state's last
    // handle), which must never join itself.
    if (thread_.joinable()) thread_.detach();
}

// Unlike let_go, waits for the thread to finish. Don't call it while holding the state's mutex,
// which the script may be waiting for, nor from the script's own thread.
void RoomScript::stop() {
    if (stop_) stop_->fire();
    if (thread_.joinable()) thread_.join();
}

void run_script(std::weak_ptr<LockedExampleState> weak_state, ScriptKind kind, std::uint64_t generation,
                std::vector<ScriptStep> steps, std::shared_ptr<StopSignal> stop,
                std::shared_ptr<ScriptClock> clock) {
    framework::name_current_thread("example-signals");
    const ScriptInstant start = clock->now();
    for (const auto& step : steps) {
        // Offsets count from the start, so a late step does not delay the next one.
        if (!clock->wait_until(*stop, start + step.at)) return;
        // Taken only after the wait, so a waiting script doesn't keep the state alive. Declared
        // before the lock, it is released after the mutex is unlocked, which matters if it is the
        // last handle.
        const auto state = weak_state.lock();
        if (!state) return;
        const std::lock_guard lock(state->mutex);
        // The script may have been replaced between the end of the wait and taking the mutex. The
        // generation tells this run from a later one of the same kind.
        const bool current = std::ranges::any_of(state->state.scripts, [&](const RoomScript& s) {
            return s.kind() == kind && s.generation() == generation;
        });
        if (!current) return;
        apply(state->state, step.action);
    }
}

}  // namespace core_guilds
