#pragma once

#include <chrono>
#include <optional>

#include <QString>

#include "feature_room/transmit.h"
#include "framework/clock.h"
#include "ui_kit/mascot/mascot_state.h"

namespace feature_room {

// The person's stream while it is on air (live, or live while a new source is picked).
struct OnAir {
    framework::Instant since;
    bool local = false;
    bool paused = false;
    bool operator==(const OnAir&) const = default;
};

// What the bar's status line and its derived mascot read.
struct BarState {
    std::optional<OnAir> on_air;
    std::optional<TransmitFailure> failure;
    bool reconnecting = false;
    bool microphone = true;
};

// The stream's status while on air (local over paused), else the stored failure, else reconnecting,
// else the microphone.
[[nodiscard]] QString status_text(const BarState& state);
// The mascot before the Shell's first push: live and unpaused, reconnecting, listening, muted.
[[nodiscard]] ui_kit::mascot::MascotState derived_mascot(const BarState& state);
// The badge's label: "Preview", "Paused" or "Live".
[[nodiscard]] QString badge_label(const OnAir& on_air);
// Whole seconds since the start, 0 for a clock before it: "07:05" below an hour, "1:02:03" from one.
[[nodiscard]] QString elapsed_text(framework::Instant now, framework::Instant since);
// "30 fps · 4.3 Mb/s" in the active language's decimals.
[[nodiscard]] QString telemetry_text(double fps, double mbps);

}  // namespace feature_room
