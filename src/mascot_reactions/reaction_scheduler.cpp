#include "mascot_reactions/reaction_scheduler.h"

#include <algorithm>

namespace mascot_reactions {

ReactionScheduler::ReactionScheduler(std::vector<Reaction> table) : table_(std::move(table)) {}

bool ReactionScheduler::has_reaction(std::string_view id) const {
    return std::ranges::any_of(table_, [id](const Reaction& reaction) { return reaction.id == id; });
}

std::optional<Cue> ReactionScheduler::trigger(std::string_view id, CueArguments arguments, Elapsed now) {
    last_activity_ = now;
    idle_level_ = IdleLevel::Awake;
    const auto it = std::ranges::find(table_, id, &Reaction::id);
    if (it == table_.end()) return std::nullopt;
    playing_ = Cue{it->label_key, std::move(arguments), std::nullopt, it->state, now + it->duration};
    return playing_;
}

std::optional<Cue> ReactionScheduler::tick(Elapsed now) {
    if (playing_ && playing_->ends <= now) playing_.reset();
    return std::nullopt;
}

std::optional<Elapsed> ReactionScheduler::next_deadline() const {
    if (playing_) return playing_->ends;
    return std::nullopt;
}

void ReactionScheduler::set_state(std::string_view name, Elapsed now) {
    if (name == base_state_) return;
    base_state_ = std::string(name);
    timed_state_.reset();
    idle_level_ = IdleLevel::Awake;
    last_activity_ = now;
}

void ReactionScheduler::reset(std::string_view name, Elapsed now) {
    playing_.reset();
    timed_state_.reset();
    base_state_ = std::string(name);
    idle_level_ = IdleLevel::Awake;
    last_activity_ = now;
}

void ReactionScheduler::wake() {
    if (idle_level_ == IdleLevel::Awake) return;
    idle_level_ = IdleLevel::Awake;
    if (base_state_ == "dormindo") base_state_ = "neutro";
}

}  // namespace mascot_reactions
