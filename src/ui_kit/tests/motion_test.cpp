/*
 * Steps a fake clock by hand and checks the values the kit's motion types give at exact instants.
 * Transitions, playbacks and loops are handed the instant on each call, so their tests read the
 * clock themselves; frame requests run on timers that fire as the clock advances. The time source
 * and the reduced-motion flag outlive a test, so the fixture resets both.
 */
#include "ui_kit/motion.h"

#include <gtest/gtest.h>

#include "framework/timers.h"
#include "test_support/fake_time.h"

namespace ui_kit::motion {
namespace {

using namespace std::chrono_literals;

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override { set_time(Time{&time_, &time_}); }
    // The time source points into this fixture, so it must be put back before time_ is destroyed.
    void TearDown() override {
        set_time();
        set_reduced_motion(false);
    }
    // Steps add up: two calls with 50ms end 100 ms after the start.
    Instant later(std::chrono::milliseconds step) {
        time_.advance(step);
        return time_.now();
    }
    test_support::FakeTime time_;
};

TEST_F(MotionTest, TransitionStartsAtItsTargetAndGlidesFromTheValueShown) {
    FloatTransition t;
    EXPECT_EQ(t.aim(3, 100ms, linear(), time_.now()), 3);
    EXPECT_FALSE(t.running(time_.now()));
    EXPECT_EQ(t.aim(5, 100ms, linear(), time_.now()), 3);
    // Aiming again at the same target does not restart the glide: halfway from 3 to 5 is 4.
    EXPECT_FLOAT_EQ(t.aim(5, 100ms, linear(), later(50ms)), 4);
    EXPECT_FLOAT_EQ(t.aim(9, 100ms, linear(), time_.now()), 4) << "a new target from the value on show";
    EXPECT_FLOAT_EQ(t.value(later(50ms)), 6.5F);
    EXPECT_FLOAT_EQ(t.value(later(50ms)), 9);
    EXPECT_FALSE(t.running(time_.now()));
}

TEST_F(MotionTest, TurningBackTakesTheWayGoneSoFar) {
    FloatTransition t;
    t.aim(0, 100ms, linear(), time_.now());
    t.aim(1, 100ms, linear(), time_.now());
    t.aim(1, 100ms, linear(), later(20ms));
    // The way out reached 0.2 in 20 of 100 ms, so the way back gets only that share of the
    // duration: still running after 19 ms, at 0 after 20.
    EXPECT_FLOAT_EQ(t.aim(0, 100ms, linear(), time_.now()), 0.2F);
    EXPECT_TRUE(t.running(later(19ms)));
    EXPECT_FLOAT_EQ(t.value(later(1ms)), 0) << "20 ms back for 20 ms out";
}

TEST_F(MotionTest, ColourTransitionMixesInOklab) {
    ColorTransition t;
    t.aim(QColor("#000000"), 100ms, linear(), time_.now());
    t.aim(QColor("#ffffff"), 100ms, linear(), time_.now());
    const QColor mid = t.value(later(50ms));
    EXPECT_GT(mid.red(), 0x60) << "Oklab's middle grey is lighter than sRGB's";
    EXPECT_EQ(t.value(later(50ms)), QColor("#ffffff"));
}

TEST_F(MotionTest, PlaybackWaitsForItsDelayThenPlaysOnce) {
    const std::array<Keyframe, 2> track{{{0, 2}, {1, 4}}};
    Playback p;
    EXPECT_EQ(p.sample(0, track, 100ms, 0ms, time_.now()).phase, Playback::Phase::Idle);
    auto s = p.sample(1, track, 100ms, 50ms, time_.now());
    EXPECT_EQ(s.phase, Playback::Phase::Waiting);
    EXPECT_EQ(s.value, 2);
    // 100 ms in, less the 50 ms delay, is half the track: 2 + (4 - 2) / 2 = 3.
    s = p.sample(1, track, 100ms, 50ms, later(100ms));
    EXPECT_EQ(s.phase, Playback::Phase::Running);
    EXPECT_DOUBLE_EQ(s.value, 3);
    EXPECT_EQ(p.sample(1, track, 100ms, 50ms, later(50ms)).phase, Playback::Phase::Finished);
    EXPECT_EQ(p.sample(2, track, 100ms, 50ms, time_.now()).phase, Playback::Phase::Waiting) << "a new number";
}

TEST_F(MotionTest, ReducedMotionJumpsAndLoopsRest) {
    set_reduced_motion(true);
    FloatTransition t;
    t.aim(0, 100ms, linear(), time_.now());
    EXPECT_EQ(t.aim(1, 100ms, linear(), time_.now()), 1);
    const std::array<Keyframe, 2> track{{{0, 2}, {1, 4}}};
    Playback p;
    EXPECT_EQ(p.sample(1, track, 100ms, 0ms, time_.now()).value, 4);
    Loop loop;
    EXPECT_EQ(loop.progress(100ms, later(30ms)), 0);
    EXPECT_FALSE(loop.running());
}

TEST_F(MotionTest, FrameRequestsAtSixtyWhileGlidingThirtyWhileLooping) {
    FrameRequest request;
    int frames = 0;
    std::function<void()> again;
    FrameRequest::Need need = FrameRequest::Need::Glide;
    // Reads need by reference, so a change made below takes effect when the next frame asks again.
    again = [&] {
        ++frames;
        request.request(need, again);
    };
    request.request(need, again);
    request.request(need, again);  // one timer at a time
    // Ten frames in 160 ms is one per 16 ms; a second timer from the doubled request would add
    // more.
    time_.advance(160ms);
    EXPECT_EQ(frames, 10);
    need = FrameRequest::Need::Loop;
    time_.advance(1000ms);
    EXPECT_GE(frames, 10 + 29);
    EXPECT_LE(frames, 10 + 31);
    need = FrameRequest::Need::Rest;
    // Lets a frame already pending fire; its request at Rest sets no new timer, so the count is
    // taken only after it.
    time_.advance(100ms);
    const int stopped = frames;
    time_.advance(1000ms);
    EXPECT_EQ(frames, stopped);
    EXPECT_EQ(time_.pending_timers(), 0u);
}

}  // namespace
}  // namespace ui_kit::motion
