#pragma once

#include <optional>

#include "framework/clock.h"

namespace mascot_reactions {

// The Shell's mascot block: when it started counting, whether it reacts at all,
// and the deadline its one timer is armed for.
struct MascotDriver {
    framework::Instant origin;
    bool enabled = true;
    std::optional<framework::Instant> armed_deadline;
};

// The driver for this run; a disabled one never reacts.
MascotDriver load_mascot_reactions(bool enabled, framework::Instant now);

}  // namespace mascot_reactions
