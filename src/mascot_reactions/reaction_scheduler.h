#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mascot_reactions/duration.h"
#include "mascot_reactions/reaction_table.h"

namespace mascot_reactions {

using CueArguments = std::vector<std::pair<std::string, std::string>>;

// A cue's catalog text: the key, whether it is looked up as a plural of `count`, and its placeholders.
struct CueLabel {
    bool plural = false;
    std::uint64_t count = 1;
    std::string key;
    CueArguments args;

    friend bool operator==(const CueLabel&, const CueLabel&) = default;
};

// What a started reaction shows, until `ends_at`.
struct Cue {
    CueLabel label;
    std::string state;
    Duration ends_at;

    friend bool operator==(const Cue&, const Cue&) = default;
};

enum class IdleLevel : std::uint8_t { Awake, Sleepy, Asleep };

// Turns product events into what the mascot shows: one cue at a time by priority, up to three waiting,
// bursts merged into one counted cue, minimum intervals, a short timed joy, and the idle steps to sleepy
// and asleep. Plain logic: every call takes the mascot clock's time from the caller, and
// `next_deadline` says when to call `tick` again.
class ReactionScheduler {
public:
    ReactionScheduler(ReactionTable table, Duration now);

    // The cue that started, if any; an id the table lacks changes nothing.
    std::optional<Cue> trigger(std::string_view id, CueArguments args, Duration now);
    // Closes due merge windows, ends a due cue (starting one waiting), ends the timed state, steps idleness.
    std::optional<Cue> tick(Duration now);
    // The earliest time `tick` has something to do; may lie in the past.
    [[nodiscard]] std::optional<Duration> next_deadline() const;
    // Records activity; leaves sleepy and asleep ("dormindo" then turns "neutro").
    void wake(Duration now);
    // Clears everything in flight without after-states; minimum intervals still hold.
    void reset(std::string_view state, Duration now);
    // A different base state restarts the idle clock; the same one changes nothing.
    void set_state(std::string_view state, Duration now);

    // The cue on show, or null.
    [[nodiscard]] const Cue* playing() const;
    [[nodiscard]] std::string_view shown_state() const;
    [[nodiscard]] const ReactionTable& table() const { return table_; }
    [[nodiscard]] IdleLevel idle() const { return idle_; }
    [[nodiscard]] const std::string& base_state() const { return base_state_; }
    [[nodiscard]] std::size_t waiting() const { return queue_.size(); }

private:
    struct PlayingCue {
        Cue cue;
        std::string reaction_id;
        std::uint32_t priority = 0;
    };
    struct QueuedCue {
        std::string reaction_id;
        CueArguments args;
        std::uint64_t count = 1;
    };
    struct MergeBatch {
        CueArguments args;  // the first event's
        std::uint64_t count = 1;
        Duration closes_at;
    };
    struct TimedState {
        std::string state;
        Duration until;
    };

    std::optional<Cue> fire(const Reaction& reaction, CueArguments args, std::uint64_t count, Duration now);
    void apply_after_state(std::string_view id, Duration now);
    [[nodiscard]] bool holds_off_sleep() const;

    ReactionTable table_;
    std::optional<PlayingCue> playing_;
    std::deque<QueuedCue> queue_;
    std::map<std::string, MergeBatch, std::less<>> merges_;  // ordered by id, byte by byte
    std::map<std::string, Duration, std::less<>> last_fired_;
    std::string base_state_;
    std::optional<TimedState> timed_state_;
    IdleLevel idle_ = IdleLevel::Awake;
    Duration last_activity_;
};

}  // namespace mascot_reactions
