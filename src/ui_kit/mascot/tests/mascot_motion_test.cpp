/*
 * Follows the mascot's channels over time without a window, by asking MascotMotion for frames at
 * chosen moments of a fake clock. What a frame shows depends on the calls before it, so the order
 * and spacing of the at() calls are the test: one call in a new state starts a glide and later
 * ones sample it. The cases cover lids, pupils, antenna light, blinks, reduced motion, and the
 * countdown forms, which come from target_channels alone.
 */
#include "ui_kit/mascot/mascot_motion.h"

#include <gtest/gtest.h>

#include "framework/globals.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tests/theme_fixture.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::mascot {
namespace {

using namespace std::chrono_literals;
using screens::ScreenShape;

class MascotMotionTest : public ui_kit::testing::MotionKitTest {
protected:
    // Advances the clock first and then asks for the frame, so `later` counts from the previous
    // call and not from the start of the glide. With 0 ms and a new state, the frame is the
    // glide's first instant.
    MascotFrame at(MascotState state, std::chrono::milliseconds later = 0ms, std::uint64_t blink = 0) {
        time_.advance(later);
        return motion_.frame({.state = state, .countdown = std::nullopt, .blink = blink}, time_.now());
    }

    test_support::FakeTime time_;
    MascotMotion motion_;
};

TEST_F(MascotMotionTest, FirstFrameShowsTheTargetsAtOnce) {
    // With no earlier frame there is nothing to glide from.
    const auto frame = at(MascotState::Asleep);
    EXPECT_FLOAT_EQ(frame.channels.tampa, 0.5F);
    EXPECT_FLOAT_EQ(frame.channels.tampa_baixo, 0.5F);
    EXPECT_FALSE(frame.moving);
}

TEST_F(MascotMotionTest, LidsOvershootAndSettleWhilePupilsTakeLonger) {
    // The result is not needed; the call only makes sure that Asleep is not the first frame, which
    // would skip the glide.
    at(MascotState::Neutral);
    float highest = 0;
    float previous = at(MascotState::Asleep).channels.tampa;
    // Samples 10 to 310 ms; the call after the loop adds the last 10 and lands on 320, where the
    // lids settle.
    for (int ms = 10; ms < 320; ms += 10) {
        const auto frame = at(MascotState::Asleep, 10ms);
        EXPECT_TRUE(frame.moving);
        // Bounds the step between neighbouring samples, so a sudden change fails even if the end
        // value is right.
        EXPECT_LT(std::abs(frame.channels.tampa - previous), 0.12F) << "no jump at " << ms << " ms";
        previous = frame.channels.tampa;
        highest = std::max(highest, frame.channels.tampa);
        EXPECT_FLOAT_EQ(frame.channels.tampa, frame.channels.tampa_baixo);
    }
    EXPECT_GT(highest, 0.5F) << "snap passes its target";
    const auto settled = at(MascotState::Asleep, 10ms);
    EXPECT_FLOAT_EQ(settled.channels.tampa, 0.5F);
    EXPECT_FALSE(settled.moving);

    at(MascotState::Listening);  // pupila_x -6, pupila_y -3
    // At 370 ms the lids are long done but the pupils are not; 10 ms more brings them to their end
    // at 380.
    const auto before = at(MascotState::Listening, 370ms);
    EXPECT_NE(before.channels.pupila_x, -6.0F);
    EXPECT_TRUE(before.moving);
    const auto after = at(MascotState::Listening, 10ms);
    EXPECT_FLOAT_EQ(after.channels.pupila_x, -6.0F);
    EXPECT_FLOAT_EQ(after.channels.pupila_y, -3.0F);
}

TEST_F(MascotMotionTest, AChangeMidwayGoesOnFromTheValueOnShow) {
    at(MascotState::Neutral);
    at(MascotState::Asleep);
    const float shown = at(MascotState::Asleep, 100ms).channels.tampa;
    // Asked at the same instant as `shown`, so the difference between the two can come only from
    // changing the target.
    const float next = at(MascotState::Listening).channels.tampa;
    EXPECT_FLOAT_EQ(next, shown) << "no jump when the target changes";
    EXPECT_FLOAT_EQ(at(MascotState::Listening, 320ms).channels.tampa, 0.08F);
}

TEST_F(MascotMotionTest, TurningBackSoonTakesOnlyTheWayGone) {
    at(MascotState::Neutral);
    at(MascotState::Asleep);
    // Only 20 of the 320 ms are played before turning back, so little of the way has to be undone.
    at(MascotState::Asleep, 20ms);
    at(MascotState::Neutral);
    const auto back = at(MascotState::Neutral, 100ms);
    EXPECT_FLOAT_EQ(back.channels.tampa, 0.0F) << "home long before the full 320 ms";
    EXPECT_FALSE(back.moving);
}

TEST_F(MascotMotionTest, AntennaLightFadesInWhileLiveAndOutAfter) {
    EXPECT_EQ(at(MascotState::Neutral).light, 0);
    EXPECT_EQ(at(MascotState::Live).light, 0);
    // Half of the 250 ms fade; a linear one would give exactly 0.5.
    const float half = at(MascotState::Live, 125ms).light;
    EXPECT_GT(half, 0.5F) << "ease-out is past halfway at half time";
    EXPECT_LT(half, 1.0F);
    EXPECT_EQ(at(MascotState::Live, 125ms).light, 1.0F);
    at(MascotState::Neutral);
    // The fade out is sampled at 200 ms, still lit, and 50 ms later at its end.
    EXPECT_GT(at(MascotState::Neutral, 200ms).light, 0);
    EXPECT_EQ(at(MascotState::Neutral, 50ms).light, 0) << "gone after 250 ms";
}

TEST_F(MascotMotionTest, CountdownShowsOneToThreeOnly) {
    // 0, 4 and no count at all fall back to the form for three.
    const std::pair<std::optional<std::uint8_t>, ScreenShape> cases[] = {
        {3, ScreenShape::Tres}, {2, ScreenShape::Dois}, {1, ScreenShape::Um},
        {0, ScreenShape::Tres}, {4, ScreenShape::Tres}, {std::nullopt, ScreenShape::Tres},
    };
    for (const auto& [count, shape] : cases) {
        EXPECT_EQ(target_channels({.state = MascotState::Countdown, .countdown = count, .blink = 0}).forma,
                  shape)
            << (count ? int(*count) : -1);
    }
    // A count given in another state must not change the form.
    EXPECT_EQ(target_channels({.state = MascotState::Neutral, .countdown = 2, .blink = 0}).forma,
              ScreenShape::Quadrada)
        << "only in the countdown state";
}

TEST_F(MascotMotionTest, EachNewBlinkNumberBlinksOnce) {
    // Number 7 comes with the first frame; waiting 300 ms clears it, so that what follows belongs
    // to 8 alone.
    at(MascotState::Neutral, 0ms, 7);
    EXPECT_FLOAT_EQ(at(MascotState::Neutral, 300ms, 7).channels.tampa, 0) << "7 has played out";
    EXPECT_FLOAT_EQ(at(MascotState::Neutral, 0ms, 8).channels.tampa, 0);
    EXPECT_GT(at(MascotState::Neutral, 60ms, 8).channels.tampa, 0);
    // 60 + 70 = 130 ms into a 260 ms blink is its middle; the closed stretch runs from 117 to 143
    // ms.
    const auto closed = at(MascotState::Neutral, 70ms, 8);  // 130 ms: between 45 % and 55 %
    EXPECT_FLOAT_EQ(closed.channels.tampa, 0.5F);
    EXPECT_FLOAT_EQ(closed.channels.tampa_baixo, 0.5F);
    EXPECT_TRUE(closed.moving);
    // 130 + 130 = 260 ms, the end of the blink.
    const auto open = at(MascotState::Neutral, 130ms, 8);
    EXPECT_FLOAT_EQ(open.channels.tampa, 0);
    EXPECT_FALSE(open.moving);
    // A blink starts when the number changes, so repeating 8 leaves the lids open.
    EXPECT_FLOAT_EQ(at(MascotState::Neutral, 100ms, 8).channels.tampa, 0) << "the same number again";
    EXPECT_FLOAT_EQ(at(MascotState::Asleep, 0ms, 0).channels.tampa, 0) << "a fresh glide starts at 0";
}

TEST_F(MascotMotionTest, ReducedMotionChangesAtOnceAndDoesNotBlink) {
    motion::set_reduced_motion(true);
    at(MascotState::Neutral);
    // State and blink number change together here, and the lids still go straight to their target
    // with no glide and no blink.
    const auto asleep = at(MascotState::Asleep, 0ms, 3);
    EXPECT_FLOAT_EQ(asleep.channels.tampa, 0.5F);
    EXPECT_FALSE(asleep.moving);
    const auto blink = at(MascotState::Neutral, 0ms, 4);
    EXPECT_FLOAT_EQ(blink.channels.tampa, 0);
    EXPECT_FALSE(blink.moving);
    // The antenna light skips its fade as well, full in the first frame of Live.
    EXPECT_EQ(at(MascotState::Live).light, 1.0F);
}

}  // namespace
}  // namespace ui_kit::mascot
