/*
 * Turns the targets a view asks for into the values to draw at one instant. The state picks a row
 * of channels, each numeric channel in kChannels glides towards its value there, a blink is laid
 * over the lids, and the antenna light glides on its own. The transitions keep their progress
 * between calls, so frame() has to be called again for as long as it reports `moving`.
 */
#include "ui_kit/mascot/mascot_motion.h"

#include <algorithm>
#include <cmath>

#include "ui_kit/mascot/state_screens.h"
#include "ui_kit/tokens.h"

namespace ui_kit::mascot {
namespace {

using namespace std::chrono_literals;
using screens::ScreenShape;

// Names an easing rather than holding it, so frame() reads the curve from the current tokens each
// time.
enum class Curve : std::uint8_t { Snap, OutExpo };

// The member pointer lets one loop in frame() read the target and write the result for any float
// channel.
struct Channel {
    float Params::* field;
    motion::Duration duration;
    Curve curve;
};

// Lids, pupils and effects in the order they are aimed.
const std::array<Channel, 11> kChannels{{
    {&Params::tampa, 320ms, Curve::Snap},
    {&Params::tampa_baixo, 320ms, Curve::Snap},
    {&Params::tampa_curva, 320ms, Curve::OutExpo},
    {&Params::tampa_giro, 320ms, Curve::Snap},
    {&Params::pupila_x, 380ms, Curve::Snap},
    {&Params::pupila_y, 380ms, Curve::Snap},
    {&Params::pupila_tam, 320ms, Curve::Snap},
    {&Params::fase, 380ms, Curve::OutExpo},
    {&Params::brilho, 320ms, Curve::OutExpo},
    {&Params::chuvisco, 320ms, Curve::OutExpo},
    {&Params::crt, 320ms, Curve::OutExpo},
}};

}  // namespace

Params target_channels(const MascotTargets& targets) {
    const auto& table = state_screens();
    // An index beyond the table falls back to default, neutral channels.
    Params channels = targets.state.index() < table.size() ? table[targets.state.index()].second : Params{};
    if (targets.state == MascotState::Countdown && targets.countdown && *targets.countdown >= 1 &&
        *targets.countdown <= 3) {
        // A countdown of 1 takes the first digit and 3 the last; 0, 4 or none keeps the shape from
        // the state's row.
        static constexpr std::array<ScreenShape, 3> kDigits{ScreenShape::Um, ScreenShape::Dois,
                                                            ScreenShape::Tres};
        channels.forma = kDigits[*targets.countdown - 1];
    }
    return channels;
}

MascotFrame MascotMotion::frame(const MascotTargets& targets, motion::Instant now) {
    const auto& tokens = tokens::Tokens::get();
    const auto& easings = tokens.easings();
    const Params target = target_channels(targets);
    // Starting from the target makes the shape and the noise seed, which kChannels does not list,
    // change at once.
    MascotFrame frame{.channels = target, .light = 0, .moving = false};
    for (std::size_t i = 0; i < kChannels.size(); ++i) {
        const Channel& c = kChannels[i];
        const CubicBezier& curve = c.curve == Curve::Snap ? easings.snap : easings.out_expo;
        // Transition i belongs to channel i by position alone, so kChannels and channels_ must
        // keep the same length.
        frame.channels.*c.field = channels_[i].aim(target.*c.field, c.duration, curve, now);
        frame.moving = frame.moving || channels_[i].running(now);
    }

    if (targets.blink != 0) {
        const auto track = motion::blink_track(easings.blink);
        const auto sample = blink_.sample(targets.blink, track, tokens.durations().blink, {}, now);
        // Maps the blink's value to lid closure: 1 gives 0, 0.54 gives 0.25, and 0.08 or less
        // gives 0.5, where the two lids meet halfway.
        const double closure = 0.5 * std::clamp((1.0 - sample.value) / 0.92, 0.0, 1.0);
        const auto closed = [&](float lid) {
            // The larger closure wins, so a blink never opens a lid that the state holds further
            // shut.
            const float shut = std::max(lid, static_cast<float>(closure));
            return std::isnan(shut) ? lid : shut;
        };
        // Laid over the finished glides and not fed into them, so the lids go on from their own
        // course when the blink ends.
        frame.channels.tampa = closed(frame.channels.tampa);
        frame.channels.tampa_baixo = closed(frame.channels.tampa_baixo);
        frame.moving = frame.moving || blink_.running(now);
    }

    const float lit = targets.state == MascotState::Live ? 1.0F : 0.0F;
    frame.light = light_.aim(lit, tokens.durations().slow, motion::ease_out(), now);
    frame.moving = frame.moving || light_.running(now);
    return frame;
}

}  // namespace ui_kit::mascot
