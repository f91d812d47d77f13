/*
 * Decides which mascot reaction plays, waits or is dropped, and which face shows meanwhile.
 * trigger() refuses a reaction, collects it in a merge batch or passes it to fire(); tick() closes
 * due batches, ends the playing cue, starts a waiting one and moves the idle level. There is no
 * clock inside: callers pass `now`, and next_deadline() tells them when tick() next has work. A
 * cue that ends or is interrupted can leave its state behind, for good or for a limited time.
 */
#include "mascot_reactions/reaction_scheduler.h"

#include <algorithm>

namespace mascot_reactions {
namespace {

constexpr Duration kCueLength = Duration::from_millis(1600);
constexpr std::string_view kTimedAfterState = "alegria";
constexpr Duration kTimedLength = Duration::from_millis(2500);
constexpr std::size_t kMostWaiting = 3;
constexpr std::string_view kNeutral = "neutro";
constexpr std::string_view kSleepy = "sono";
constexpr std::string_view kAsleep = "dormindo";
constexpr std::string_view kKeyPrefix = "mascot.reaction.";
constexpr std::string_view kCountMarker = "{n}";

}  // namespace

ReactionScheduler::ReactionScheduler(ReactionTable table, Duration now)
    : table_(std::move(table)), base_state_(kNeutral), last_activity_(now) {}

// Stops only the step from Awake to Sleepy; a mascot that is already Sleepy still falls asleep.
bool ReactionScheduler::holds_off_sleep() const {
    return base_state_ == "reconectando" || base_state_ == "ao-vivo";
}

std::optional<Cue> ReactionScheduler::trigger(std::string_view id, CueArguments args, Duration now) {
    const Reaction* reaction = table_.find(id);
    if (!reaction) return std::nullopt;
    // A known id counts as activity even when the interval check below refuses it.
    wake(now);
    if (!reaction->min_interval.is_zero()) {
        if (const auto fired = last_fired_.find(id); fired != last_fired_.end()) {
            // Counted from the last fire(), not the last trigger. With an interval of 10 s and a
            // fire at 0 s, triggers at 4 s and 9 s are refused and one at 10 s passes.
            if (saturating_sub(now, fired->second) < reaction->min_interval) return std::nullopt;
        }
    }
    if (!reaction->merge_window.is_zero()) {
        // The first trigger fixes the batch's arguments and closing time. Later ones only raise
        // the count, so the window doesn't slide.
        if (const auto batch = merges_.find(id); batch != merges_.end()) {
            ++batch->second.count;
        } else {
            merges_.emplace(std::string(id), MergeBatch{std::move(args), 1, now + reaction->merge_window});
        }
        return std::nullopt;
    }
    return fire(*reaction, std::move(args), 1, now);
}

std::optional<Cue> ReactionScheduler::fire(const Reaction& reaction, CueArguments args, std::uint64_t count,
                                           Duration now) {
    // Set before the priority check, so a cue that has to wait, or finds the queue full, starts
    // its interval too.
    last_fired_.insert_or_assign(reaction.id, now);
    // Only a strictly higher priority protects the playing cue; an equal one is interrupted.
    if (playing_ && playing_->priority > reaction.priority) {
        if (queue_.size() < kMostWaiting) queue_.push_back({reaction.id, std::move(args), count});
        return std::nullopt;
    }
    if (playing_) {
        // Moved out first, because reset() destroys the cue that owns the id. The interrupted cue
        // leaves its state behind just as a finished one does.
        const std::string interrupted = std::move(playing_->reaction_id);
        playing_.reset();
        apply_after_state(interrupted, now);
    }
    // A batch of one keeps the single label. For an id "x" with a count of 3 and a label_many, the
    // key becomes "mascot.reaction.x_many".
    const bool group = count > 1 && reaction.label_many.has_value();
    const std::string& text = group ? *reaction.label_many : reaction.label;
    Cue cue{
        .label = {.plural = text.find(kCountMarker) != std::string::npos,
                  .count = count,
                  .key = std::string(kKeyPrefix) + reaction.id + (group ? "_many" : ""),
                  .args = std::move(args)},
        .state = reaction.reduced_motion.value_or(reaction.state.value_or(std::string(kNeutral))),
        .ends_at = now + kCueLength,
    };
    playing_ = PlayingCue{cue, reaction.id, reaction.priority};
    return cue;
}

// A reaction without a state changes nothing. "alegria" lies over the untouched base state for
// 2500 ms; any other state becomes the base state and ends a timed one.
void ReactionScheduler::apply_after_state(std::string_view id, Duration now) {
    const Reaction* reaction = table_.find(id);
    if (!reaction || !reaction->state) return;
    if (*reaction->state == kTimedAfterState) {
        timed_state_ = TimedState{*reaction->state, now + kTimedLength};
        return;
    }
    base_state_ = *reaction->state;
    timed_state_.reset();
}

// Batches close before the playing cue ends, so a batch due at that same moment still competes
// with it. If its priority is lower it joins the queue, from which it may start further down in
// the same tick. When several cues start in one tick, the last one is returned.
std::optional<Cue> ReactionScheduler::tick(Duration now) {
    std::optional<Cue> started;
    for (auto it = merges_.begin(); it != merges_.end();) {
        if (it->second.closes_at > now) {
            ++it;
            continue;
        }
        MergeBatch batch = std::move(it->second);
        // Copied before the erase, which destroys the key along with the batch.
        const std::string id = it->first;
        it = merges_.erase(it);
        if (const Reaction* reaction = table_.find(id)) {
            if (auto cue = fire(*reaction, std::move(batch.args), batch.count, now)) started = std::move(cue);
        }
    }
    if (playing_ && playing_->cue.ends_at <= now) {
        const std::string ended = std::move(playing_->reaction_id);
        playing_.reset();
        apply_after_state(ended, now);
        if (!queue_.empty()) {
            // Waiting cues leave in order of arrival, whatever their priority, and at most one per
            // tick. Nothing plays at this point, so fire() starts it at once.
            QueuedCue next = std::move(queue_.front());
            queue_.pop_front();
            if (const Reaction* reaction = table_.find(next.reaction_id)) {
                if (auto cue = fire(*reaction, std::move(next.args), next.count, now))
                    started = std::move(cue);
            }
        }
    }
    if (timed_state_ && timed_state_->until <= now) timed_state_.reset();
    // The level rests while a cue plays and moves one step per tick, so after a long gap it takes
    // two ticks to reach Asleep. Both limits count from the last activity, not from the previous
    // level.
    if (!playing_) {
        const Duration idle_for = saturating_sub(now, last_activity_);
        if (idle_ == IdleLevel::Awake) {
            if (idle_for >= table_.sleepy_after && !holds_off_sleep()) idle_ = IdleLevel::Sleepy;
        } else if (idle_ == IdleLevel::Sleepy) {
            if (idle_for >= table_.asleep_after) idle_ = IdleLevel::Asleep;
        }
    }
    return started;
}

// Gathers the times tick() acts on, under the same conditions. Change both together, or callers
// will tick too late or for nothing. The result is empty when nothing is pending, as when the
// mascot is asleep with no cue, batch or timed state.
std::optional<Duration> ReactionScheduler::next_deadline() const {
    std::optional<Duration> earliest;
    const auto consider = [&earliest](Duration at) {
        if (!earliest || at < *earliest) earliest = at;
    };
    for (const auto& [id, batch] : merges_) consider(batch.closes_at);
    if (playing_) consider(playing_->cue.ends_at);
    if (timed_state_) consider(timed_state_->until);
    if (!playing_) {
        if (idle_ == IdleLevel::Awake && !holds_off_sleep()) consider(last_activity_ + table_.sleepy_after);
        if (idle_ == IdleLevel::Sleepy) consider(last_activity_ + table_.asleep_after);
    }
    return earliest;
}

void ReactionScheduler::wake(Duration now) {
    last_activity_ = now;
    if (idle_ == IdleLevel::Awake) return;
    idle_ = IdleLevel::Awake;
    // Without this a base state of "dormindo" would keep showing the sleeping face after waking.
    if (base_state_ == kAsleep) base_state_ = kNeutral;
}

// Drops cues, batches and timed state without applying their after-states. last_fired_ is kept, so
// minimum intervals run on across a reset.
void ReactionScheduler::reset(std::string_view state, Duration now) {
    merges_.clear();
    queue_.clear();
    playing_.reset();
    timed_state_.reset();
    base_state_ = state;
    idle_ = IdleLevel::Awake;
    last_activity_ = now;
}

void ReactionScheduler::set_state(std::string_view state, Duration now) {
    // Repeating the current state doesn't count as activity, so a caller that sets it again and
    // again won't keep the mascot awake.
    if (state == base_state_) return;
    base_state_ = state;
    timed_state_.reset();
    idle_ = IdleLevel::Awake;
    last_activity_ = now;
}

// Points into `playing_`, so the result holds only until that cue ends or is replaced.
const Cue* ReactionScheduler::playing() const {
    return playing_ ? &playing_->cue : nullptr;
}

// The first match wins: cue, timed state, idle level, base state. The view may refer to a member's
// string, so copy it before changing the scheduler.
std::string_view ReactionScheduler::shown_state() const {
    if (playing_) return playing_->cue.state;
    if (timed_state_) return timed_state_->state;
    if (idle_ == IdleLevel::Asleep) return kAsleep;
    if (idle_ == IdleLevel::Sleepy) return kSleepy;
    return base_state_;
}

}  // namespace mascot_reactions
