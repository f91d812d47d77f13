#pragma once

#include <optional>
#include <set>
#include <string>

#include "framework/clock.h"
#include "framework/timers.h"
#include "mascot_reactions/reaction_scheduler.h"

namespace mascot_reactions {

// The Shell's mascot block: the scheduler, when the mascot clock started, the one timer and the
// deadline it is armed for, and the ids already warned about.
struct MascotDriver {
    std::optional<ReactionScheduler> scheduler;  // none when the reactions could not be read
    framework::Instant origin;
    std::optional<Duration> armed_deadline;
    framework::Timer timer_task;
    std::set<std::string, std::less<>> warned_ids;
    bool enabled = true;  // false in automated runs: no reaction, no timer
};

// The driver for this run, over the embedded reactions file; an unreadable file is logged and leaves
// the mascot without reactions. A disabled driver never reacts.
MascotDriver load_mascot_reactions(bool enabled, framework::Instant now);
// The same over the given file's text.
MascotDriver load_mascot_reactions(bool enabled, framework::Instant now, std::string_view file);

}  // namespace mascot_reactions
