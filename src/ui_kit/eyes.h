#pragma once

#include <QColor>

#include <array>
#include <cstdint>

#include "ui_kit/motion.h"

// The mascot's two screen eyes without the bust: what moves in them, resolved frame by frame.
namespace ui_kit::eyes {

enum class EyesMode : std::uint8_t { Open, Closed, Search, Drowsy, Live, Pulse, Downcast };
inline constexpr int kModeCount = 7;

// What a view asks of the eyes.
struct EyesInput {
    EyesMode mode = EyesMode::Open;
    float gaze_x = 0;  // eye units, positive right
    float gaze_y = 0;  // positive down
    float size = 1;    // rem, the square box of both eyes
    bool on_stage = false;
    bool large = false;
    std::uint64_t blink = 0;    // every new non-zero number blinks once
    std::uint64_t opening = 0;  // every new non-zero number plays the opening
};

// Lengths in eye units (a sixty-fourth of the size).
struct EyesGeometry {
    float gap;
    float eye_width;
    float eye_height;
    float eye_radius;
    float pupil_size;
    float pupil_radius;
    float pupil_left;
    float pupil_top;

    friend bool operator==(const EyesGeometry&, const EyesGeometry&) = default;
};
inline constexpr EyesGeometry kSmallEyes{8, 24, 48, 6, 12, 3, 10, 10};
inline constexpr EyesGeometry kLargeEyes{4, 23, 40, 7, 11, 3, 9, 8};

// One eye as drawn, in eye units.
struct EyeFrame {
    float squash = 1;   // height factor, never below 0.02
    float opacity = 1;  // 0..1
    float pupil_x = 0;  // the pupil's left edge inside the screen
};

struct EyesFrame {
    EyesGeometry geometry = kLargeEyes;
    QColor screen_color;
    QColor pupil_color;
    QColor lid_color;
    std::array<EyeFrame, 2> eyes{};
    float gaze_y = 0;
    float lid = 0;          // share of the screen the upper lid covers, never below 0
    float pupil_alpha = 1;  // 0..1
    float phase = 0;        // of the loop, 0..1
    motion::FrameRequest::Need need = motion::FrameRequest::Need::Rest;
};

// The eyes' glides, opening, blink and loop, keyed to one pair of eyes.
class EyesMotion {
public:
    EyesFrame frame(const EyesInput& input, motion::Instant now);

private:
    std::array<motion::FloatTransition, 5> values_;  // pupil-alpha, gaze-x, gaze-y, lid, open
    motion::ColorTransition screen_;
    motion::ColorTransition pupil_;
    std::array<motion::Playback, 4> opening_;  // rise and appear of eye 0, then of eye 1
    motion::Playback blink_;
    motion::Loop loop_;
    int loop_kind_ = 0;  // 0 none, 1 search, 2 pulse
};

// One period of a loop going 0 → 1 → 0 through `easing`.
double ping_pong(double progress, const CubicBezier& easing);

}  // namespace ui_kit::eyes
