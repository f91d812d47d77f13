/*
 * Plays the eyes' motion over fake time and checks the frames it gives: squash, opacity, pupils,
 * colours, loop phase and whether more frames are needed. Most tests feed one EyesMotion, which
 * remembers its earlier inputs, so their calls form a timeline: a change of mode or number starts
 * a movement, and later calls sample it. Reordering or dropping a call shifts what the following
 * ones see.
 */
#include "ui_kit/eyes.h"

#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"
#include "ui_kit/color_mix.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::eyes {
namespace {

using namespace std::chrono_literals;
using Need = motion::FrameRequest::Need;

class EyesTest : public testing::MotionKitTest {
protected:
    // `later` is the wait since the previous call, not a time from the start. The clock moves
    // before the frame is asked for, so waits add up, also those of calls made inside an EXPECT.
    EyesFrame at(const EyesInput& input, std::chrono::milliseconds later = 0ms) {
        time_.advance(later);
        return motion_.frame(input, time_.now());
    }
    static EyesInput in(EyesMode mode) { return {.mode = mode}; }

    test_support::FakeTime time_;
    EyesMotion motion_;
};

TEST_F(EyesTest, SmallSetUpToTwentyPixelsUnlessLarge) {
    // At 16 pixels to the unit, 1.25 is 20 pixels and still small, while 1.375 is 22 and already
    // large.
    EXPECT_EQ(at({.size = 1.25F}).geometry, kSmallEyes);
    EXPECT_EQ(at({.size = 1.375F}).geometry, kLargeEyes);
    EXPECT_EQ(at({.size = 1.25F, .large = true}).geometry, kLargeEyes);
    EXPECT_EQ(kSmallEyes.eye_height, 48);
    EXPECT_EQ(kLargeEyes.pupil_top, 8);
}

TEST_F(EyesTest, ClosingFadesThePupilsAndDipsBeforeResting) {
    at(in(EyesMode::Open));
    at(in(EyesMode::Closed));
    EXPECT_LT(at(in(EyesMode::Closed), 75ms).pupil_alpha, 0.5F);
    EXPECT_FLOAT_EQ(at(in(EyesMode::Closed), 75ms).pupil_alpha, 0) << "gone after 150 ms";
    float lowest = 1;
    // Walks from 150 ms to 320 ms in steps of 5 ms, fine enough to catch the dip: 0.048 lies about
    // 0.05 below the resting 0.1. The wait of 20 ms after it ends at 340 ms, at rest.
    for (int ms = 150; ms < 320; ms += 5)
        lowest = std::min(lowest, at(in(EyesMode::Closed), 5ms).eyes[0].squash);
    EXPECT_NEAR(lowest, 0.048F, 0.006F) << "passes below 10 % on the way";
    const auto rest = at(in(EyesMode::Closed), 20ms);
    EXPECT_FLOAT_EQ(rest.eyes[0].squash, 0.1F);
    EXPECT_FLOAT_EQ(rest.eyes[1].squash, 0.1F);
    EXPECT_EQ(rest.need, Need::Rest);

    float highest = 0;
    at(in(EyesMode::Open));
    for (int ms = 0; ms < 320; ms += 5)
        highest = std::max(highest, at(in(EyesMode::Open), 5ms).eyes[0].squash);
    EXPECT_NEAR(highest, 1.05F, 0.02F) << "opening again overshoots";
}

TEST_F(EyesTest, ABlinkSquashesToEightPercentInItsMiddle) {
    // Gives the motion a number to start from, so that the change to 1 sets off the blink. The
    // waits after that add up to 100, 117, 143, 163 and 263 ms.
    at({.blink = 0});
    at({.blink = 1});
    EXPECT_GT(at({.blink = 1}, 100ms).eyes[0].squash, 0.08F);
    EXPECT_FLOAT_EQ(at({.blink = 1}, 17ms).eyes[0].squash, 0.08F) << "117 ms";
    EXPECT_FLOAT_EQ(at({.blink = 1}, 26ms).eyes[1].squash, 0.08F) << "143 ms";
    EXPECT_GT(at({.blink = 1}, 20ms).eyes[0].squash, 0.08F);
    const auto done = at({.blink = 1}, 100ms);
    EXPECT_FLOAT_EQ(done.eyes[0].squash, 1);
    EXPECT_EQ(done.need, Need::Rest);
}

TEST_F(EyesTest, OpeningShowsTheSecondEyeNinetyMillisecondsLater) {
    // A fresh motion plays the opening from its first frame. The samples fall at 0, 89, 120, 208,
    // 298 and 610 ms; eye 1 runs 90 ms behind, so 298 ms is its own 208.
    const auto start = at({.opening = 3});
    EXPECT_FLOAT_EQ(start.eyes[0].opacity, 0);
    EXPECT_FLOAT_EQ(start.eyes[0].squash, 0.05F);
    EXPECT_EQ(start.need, Need::Glide);
    const auto early = at({.opening = 3}, 89ms);
    EXPECT_GT(early.eyes[0].opacity, 0.3F);
    EXPECT_FLOAT_EQ(early.eyes[1].opacity, 0) << "eye 1 still waits";
    const auto second = at({.opening = 3}, 31ms);  // eye 1's own 30 ms
    EXPECT_GT(second.eyes[1].opacity, 0);
    EXPECT_LT(second.eyes[1].opacity, 1);
    EXPECT_FLOAT_EQ(at({.opening = 3}, 88ms).eyes[0].opacity, 1) << "opaque after 208 ms";
    EXPECT_FLOAT_EQ(at({.opening = 3}, 90ms).eyes[1].opacity, 1);
    const auto end = at({.opening = 3}, 312ms);  // 610 ms: both rose
    EXPECT_FLOAT_EQ(end.eyes[0].squash, 1);
    EXPECT_FLOAT_EQ(end.eyes[1].squash, 1);
    EXPECT_EQ(end.need, Need::Rest);
    EXPECT_FLOAT_EQ(at({.opening = 3}).eyes[1].opacity, 1) << "the same number plays nothing";
}

TEST_F(EyesTest, ColoursFollowTheModeAndTheStage) {
    const auto& c = tokens::Tokens::colors();
    struct Case {
        EyesMode mode;
        bool stage;
        QColor screen;
        QColor pupil;
    };
    const Case cases[] = {
        {EyesMode::Open, false, c.brand, c.brand_foreground},
        {EyesMode::Open, true, c.stage_mark, c.stage_mark_pupil},
        {EyesMode::Live, false, c.live, c.live_foreground},
        {EyesMode::Live, true, c.stage_live, c.stage_mark_pupil},
        {EyesMode::Pulse, true, c.stage_mark, c.stage_mark_pupil},
    };
    for (const Case& k : cases) {
        // A new motion shows its colours at once. One shared by the cases would still be turning
        // from the colours of the case before.
        EyesMotion fresh;
        const auto frame = fresh.frame({.mode = k.mode, .on_stage = k.stage}, time_.now());
        EXPECT_EQ(frame.screen_color, k.screen) << int(k.mode) << k.stage;
        EXPECT_EQ(frame.pupil_color, k.pupil) << int(k.mode) << k.stage;
        EXPECT_EQ(frame.lid_color, mix_oklab(k.screen, c.mark_shade, 0.42));
    }
    at(in(EyesMode::Open));
    at(in(EyesMode::Live));
    const auto turning = at(in(EyesMode::Live), 125ms);
    EXPECT_NE(turning.screen_color, c.brand);
    EXPECT_NE(turning.screen_color, c.live);
    EXPECT_EQ(at(in(EyesMode::Live), 125ms).screen_color, c.live) << "over 250 ms";
}

TEST_F(EyesTest, PulseRunsTheSecondEyeBehindAndLoopsAtThirtyFrames) {
    at(in(EyesMode::Pulse));
    const auto frame = at(in(EyesMode::Pulse), 140ms);  // a quarter of the period
    EXPECT_EQ(frame.need, Need::Loop);
    EXPECT_NEAR(frame.phase, 0.25F, 1e-4);
    EXPECT_LT(frame.eyes[0].squash, frame.eyes[1].squash) << "eye 1 is 120 ms behind";
    // Eye 1 is only 20 ms into its loop: 0.25 - 120 / 560 is about 0.036 of the period, so it has
    // barely begun to squash.
    const double e = ping_pong(0.25 - 120.0 / 560, tokens::Tokens::get().easings().in_out_quart);
    EXPECT_NEAR(frame.eyes[1].squash, 1 - 0.16 * e, 1e-4);
}

TEST_F(EyesTest, SearchAndDrowsyShareTheirLoop) {
    at(in(EyesMode::Search));
    const auto search = at(in(EyesMode::Search), 325ms);  // a quarter of 1.3 s
    EXPECT_NEAR(search.phase, 0.25F, 1e-4);
    EXPECT_LT(search.eyes[0].pupil_x, kLargeEyes.pupil_left) << "the pupils sweep left";
    // Had the change of mode restarted the loop, the phase would be 325 / 2600, or 0.125.
    const auto drowsy = at(in(EyesMode::Drowsy), 325ms);  // 650 ms in: a quarter of 2.6 s
    EXPECT_NEAR(drowsy.phase, 0.25F, 1e-4) << "the loop kept its start";
    at(in(EyesMode::Open));
    // The 100 ms pass before the first Search frame, and the loop counts from that frame. With the
    // old start it would be at 750 / 1300, about 0.58.
    EXPECT_NEAR(at(in(EyesMode::Search), 100ms).phase, 0, 1e-4) << "a new loop after leaving";
    EXPECT_NEAR(at(in(EyesMode::Search), 0ms).phase, 0, 1e-4);
}

TEST_F(EyesTest, ReducedMotionShowsTargetsAndRestPoses) {
    motion::set_reduced_motion(true);
    at(in(EyesMode::Open));
    // Mode, blink and opening all change with no time passing, yet the frame already stands at its
    // end.
    const auto closed = at({.mode = EyesMode::Closed, .blink = 5, .opening = 2});
    EXPECT_FLOAT_EQ(closed.eyes[0].squash, 0.1F);
    EXPECT_FLOAT_EQ(closed.eyes[1].opacity, 1);
    EXPECT_EQ(closed.need, Need::Rest);
    const auto search = at(in(EyesMode::Search), 300ms);
    EXPECT_EQ(search.phase, 0);
    EXPECT_EQ(search.need, Need::Rest);
}

}  // namespace
}  // namespace ui_kit::eyes
