/*
 * Turns a mode, a gaze and two trigger numbers into one drawable frame of both eyes at a given
 * instant. EyesMotion::frame looks up the mode's row of targets, lets each value glide towards its
 * target, lays the opening and the blink over the heights and then adds the loop's movement per
 * eye. The glides, playbacks and loop live on in the object between calls, so two pairs of eyes
 * must not share one. The need in the result tells the caller whether another frame is wanted.
 */
#include "ui_kit/eyes.h"

#include <algorithm>
#include <cmath>

#include "ui_kit/color_mix.h"
#include "ui_kit/tokens.h"

namespace ui_kit::eyes {
namespace {

using namespace std::chrono_literals;
using motion::Duration;

// Search sways both pupils sideways, Pulse squeezes the eyes' heights one after the other.
enum class Loop : std::uint8_t { None, Search, Pulse };

struct ModeRow {
    float pupil;
    float open;
    bool own_gaze;  // the gaze given, or the row's
    float gaze_x;
    float gaze_y;
    float lid;
    Loop loop;
    Duration period;
};

// Indexed by the number of the EyesMode, so the rows must keep the enum's order. Rows without a
// loop leave the period empty, as it is read just for looping ones.
constexpr std::array<ModeRow, kModeCount> kModes{{
    {1, 1, true, 0, 0, 0, Loop::None, {}},
    {0, 0.1F, true, 0, 0, 0, Loop::None, {}},
    {1, 1, true, 0, 0, 0, Loop::Search, 1300ms},
    {1, 1, false, 0, 2, 0.38F, Loop::Search, 2600ms},
    {1, 1, true, 0, 0, 0, Loop::None, {}},
    {1, 1, true, 0, 0, 0, Loop::Pulse, 560ms},
    {1, 1, false, 0, 4, 0.3F, Loop::None, {}},
}};

constexpr Duration kPulseStagger = 120ms;
constexpr Duration kOpening = 520ms;
constexpr Duration kOpeningStagger = 90ms;

}  // namespace

// Taking off the floor wraps any progress into 0..1, negative ones too: -0.2 becomes 0.8. The
// second half runs the easing again and subtracts it from 1, so both halves meet at 1 when w is
// 0.5.
double ping_pong(double progress, const CubicBezier& easing) {
    const double w = progress - std::floor(progress);
    return w < 0.5 ? easing.value_at(2 * w) : 1 - easing.value_at(2 * w - 1);
}

EyesFrame EyesMotion::frame(const EyesInput& input, motion::Instant now) {
    const auto& tokens = tokens::Tokens::get();
    const auto& c = tokens::Tokens::colors();
    const auto& easings = tokens.easings();
    const auto& durations = tokens.durations();
    // A mode beyond the table takes the last row instead of reading past the end.
    const ModeRow& row = kModes[std::min<std::size_t>(static_cast<std::size_t>(input.mode), kModeCount - 1)];
    const bool live = input.mode == EyesMode::Live;

    const QColor& screen_target =
        live ? (input.on_stage ? c.stage_live : c.live) : (input.on_stage ? c.stage_mark : c.brand);
    const QColor& pupil_target = live ? (input.on_stage ? c.stage_mark_pupil : c.live_foreground)
                                      : (input.on_stage ? c.stage_mark_pupil : c.brand_foreground);
    const float gaze_x = row.own_gaze ? input.gaze_x : row.gaze_x;
    const float gaze_y = row.own_gaze ? input.gaze_y : row.gaze_y;

    EyesFrame frame;
    frame.screen_color = screen_.aim(screen_target, durations.slow, motion::ease_out(), now);
    frame.pupil_color = pupil_.aim(pupil_target, durations.slow, motion::ease_out(), now);
    const float pupil_alpha = values_[0].aim(row.pupil, durations.fast, motion::ease_out(), now);
    const float gx = values_[1].aim(gaze_x, 380ms, easings.snap, now);
    frame.gaze_y = values_[2].aim(gaze_y, 380ms, easings.snap, now);
    const float lid = values_[3].aim(row.lid, 320ms, easings.snap, now);
    const float open = values_[4].aim(row.open, 320ms, easings.snap, now);
    // Asked after the aims above, because a new target may have just set a glide going.
    bool gliding = screen_.running(now) || pupil_.running(now);
    for (const auto& value : values_) gliding = gliding || value.running(now);

    std::array<float, 2> heights{open, open};
    std::array<float, 2> opacities{1, 1};
    // While an eye waits or rises, the opening replaces its gliding height. The rise ends at
    // row.open, the target of that glide, so a settled glide takes over without a jump.
    if (input.opening != 0) {
        const std::array<motion::Keyframe, 2> rise{{{0, 0.05, easings.snap}, {1, 1}}};
        const std::array<motion::Keyframe, 3> appear{{{0, 0, easings.snap}, {0.4, 1}, {1, 1}}};
        for (std::size_t i = 0; i < 2; ++i) {
            // Eye 0 starts at once, eye 1 after 90 ms.
            const Duration delay = kOpeningStagger * static_cast<int>(i);
            const auto r = opening_[2 * i].sample(input.opening, rise, kOpening, delay, now);
            const auto a = opening_[2 * i + 1].sample(input.opening, appear, kOpening, delay, now);
            if (r.phase == motion::Playback::Phase::Waiting || r.phase == motion::Playback::Phase::Running) {
                heights[i] = static_cast<float>(r.value) * row.open;
                opacities[i] = static_cast<float>(std::clamp(a.value, 0.0, 1.0));
                gliding = true;
            }
        }
    }
    if (input.blink != 0) {
        const auto track = motion::blink_track(easings.blink);
        const auto b = blink_.sample(input.blink, track, durations.blink, {}, now);
        // The blink multiplies, so it also works on an eye that is still opening or nearly closed.
        for (float& h : heights) h *= static_cast<float>(b.value);
        gliding = gliding || blink_.running(now);
    }
    frame.lid_color = mix_oklab(frame.screen_color, c.mark_shade, 0.42);
    // At 16 pixels to the rem, a size of 1.25 gives 20 and the small eyes, 1.5 gives 24 and the
    // large ones.
    frame.geometry = !input.large && input.size * 16 <= 20 ? kSmallEyes : kLargeEyes;
    frame.lid = std::max(lid, 0.0F);
    frame.pupil_alpha = std::clamp(pupil_alpha, 0.0F, 1.0F);

    // The loop keeps its start while the mode keeps its loop ("search" for both its modes).
    const int kind = row.loop == Loop::None ? 0 : (row.loop == Loop::Search ? 1 : 2);
    if (kind != loop_kind_) loop_.stop();
    loop_kind_ = kind;
    if (kind != 0) frame.phase = static_cast<float>(loop_.progress(row.period, now));

    for (std::size_t i = 0; i < 2; ++i) {
        float h = heights[i];
        float x = gx;
        if (row.loop == Loop::Search) {
            x -= 6 * static_cast<float>(ping_pong(frame.phase, easings.in_out_quart));
        } else if (row.loop == Loop::Pulse) {
            // The stagger as a share of the period: eye 1 lags by 120 / 560 = 0.21, eye 0 by
            // nothing. At phase 0 eye 1 asks for -0.21, which ping_pong wraps to 0.79.
            const double offset = static_cast<double>(i) *
                                  std::chrono::duration<double>(kPulseStagger).count() /
                                  std::chrono::duration<double>(row.period).count();
            // At the loop's peak an eye keeps 84 percent of its height.
            h *= 1 - 0.16F * static_cast<float>(ping_pong(frame.phase - offset, easings.in_out_quart));
        }
        frame.eyes[i] = {
            .squash = std::max(h, 0.02F), .opacity = opacities[i], .pupil_x = x + frame.geometry.pupil_left};
    }
    using Need = motion::FrameRequest::Need;
    // A glide outranks a loop, so a looping mode gets the slower need once its glides, opening and
    // blink are over.
    frame.need = gliding ? Need::Glide : (kind != 0 && loop_.running() ? Need::Loop : Need::Rest);
    return frame;
}

}  // namespace ui_kit::eyes
