#pragma once

#include <optional>
#include <set>
#include <string>

#include "framework/clock.h"
#include "framework/timers.h"
#include "mascot_reactions/reaction_scheduler.h"

namespace mascot_reactions {

// The Shell's mascot block: the scheduler, when the block started counting,
// the one timer and the deadline it is armed for, and the ids already warned about.
struct MascotDriver {
    std::optional<ReactionScheduler> scheduler;  // none when the reactions could not be read
    framework::Instant origin;
    std::optional<Elapsed> armed_deadline;
    framework::Timer timer_task;
    std::set<std::string, std::less<>> warned_ids;
    bool enabled = true;  // false in automated runs: no reaction, no timer
};

// The reactions the mascot knows, with their captions and faces.
std::vector<Reaction> embedded_reactions();

// The driver for this run; a disabled one never reacts.
MascotDriver load_mascot_reactions(bool enabled, framework::Instant now);

}  // namespace mascot_reactions
