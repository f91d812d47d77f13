#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "ui_kit/mascot/mascot_state.h"
#include "ui_kit/mascot/params.h"
#include "ui_kit/motion.h"

namespace ui_kit::mascot {

// What a view asks the mascot to show.
struct MascotTargets {
    MascotState state;
    std::optional<std::uint8_t> countdown;  // shown in the countdown state when 1 to 3
    std::uint64_t blink = 0;                // every new non-zero number blinks once
};

// The channels on show in one frame and the antenna light (0 off, 1 lit).
struct MascotFrame {
    Params channels;
    float light = 0;
    bool moving = false;  // a glide or the blink still runs: another frame is due
};

// The state's channels with the countdown's digit in place of the shape.
Params target_channels(const MascotTargets& targets);

// The mascot's glides: every channel moves to the state's value with its own duration and curve, the
// blink closes both lids, the antenna light fades in while live.
class MascotMotion {
public:
    MascotFrame frame(const MascotTargets& targets, motion::Instant now);
    // Forgets every glide: the next frame shows its targets at once.
    void reset() { *this = MascotMotion(); }

private:
    std::array<motion::FloatTransition, 11> channels_;
    motion::FloatTransition light_;
    motion::Playback blink_;
};

}  // namespace ui_kit::mascot
