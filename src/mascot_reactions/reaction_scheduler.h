#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mascot_reactions {

// Times are durations since the driver's origin.
using Elapsed = std::chrono::nanoseconds;
using CueArguments = std::vector<std::pair<std::string, std::string>>;

// One entry of the reactions table.
struct Reaction {
    std::string id;
    std::string label_key;  // the caption's catalog key
    std::string state;      // the face shown while the cue plays
    std::chrono::milliseconds duration{0};
};

// A reaction being shown.
struct Cue {
    std::string label_key;
    CueArguments arguments;
    std::optional<std::uint64_t> count;  // a counted cue's count
    std::string state;
    Elapsed ends{0};
};

enum class IdleLevel : std::uint8_t { Awake, Sleepy, Asleep };

// Turns product events into cues by the reactions table. This version plays one cue at a
// time: a new one replaces the playing one; the table's priorities, queue, merges and idle
// steps come with the mascot.
class ReactionScheduler {
public:
    explicit ReactionScheduler(std::vector<Reaction> table);

    // Marks activity and fires the reaction; the cue started, if any.
    std::optional<Cue> trigger(std::string_view id, CueArguments arguments, Elapsed now);
    // Ends the playing cue when its time is up; the cue started, if any.
    std::optional<Cue> tick(Elapsed now);
    // The earliest future moment `tick` has something to do.
    [[nodiscard]] std::optional<Elapsed> next_deadline() const;
    // A different base state resets idleness; the same one changes nothing.
    void set_state(std::string_view name, Elapsed now);
    // Drops the playing cue and the timed state as well.
    void reset(std::string_view name, Elapsed now);
    // Ends sleepiness; asleep in "dormindo" wakes to "neutro".
    void wake();
    void set_last_activity(Elapsed now) { last_activity_ = now; }

    [[nodiscard]] const std::optional<Cue>& playing() const { return playing_; }
    [[nodiscard]] const std::optional<std::string>& timed_state() const { return timed_state_; }
    [[nodiscard]] IdleLevel idle_level() const { return idle_level_; }
    [[nodiscard]] const std::string& base_state() const { return base_state_; }
    [[nodiscard]] bool has_reaction(std::string_view id) const;

private:
    std::vector<Reaction> table_;
    std::optional<Cue> playing_;
    std::optional<std::string> timed_state_;
    IdleLevel idle_level_ = IdleLevel::Awake;
    std::string base_state_ = "neutro";
    Elapsed last_activity_{0};
};

}  // namespace mascot_reactions
