#include "app/bench/scroll_run.h"

#include <gtest/gtest.h>

#include "fake_window.h"
#include "test_support/fake_time.h"

namespace app::bench::testing {
namespace {

using namespace std::chrono_literals;

class ScrollRunTest : public ::testing::Test {
protected:
    // Draws frames 16 ms apart until the run is done or `limit` frames passed.
    void run_frames(int limit = 1000) {
        for (int i = 0; i < limit && !result && window->waits_for_a_frame(); ++i) {
            time.advance(16ms);
            window->frame(time.now());
        }
    }
    void begin(ScrollRequest request) {
        begin_scroll(
            window, request, [this] { return top_row; },
            [this](const perf::ScrollMetrics& metrics) { result = metrics; },
            {.clock = &time, .journal = &journal});
    }

    test_support::FakeTime time;
    perf::FrameJournal journal{256};
    std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>(journal);
    std::uint64_t top_row = 500;
    std::optional<perf::ScrollMetrics> result;
};

TEST_F(ScrollRunTest, StepsOncePerFrameAtTheAskedSpeedAimedInsideTheList) {
    begin({.seconds = 1.0, .speed_px_per_s = 3000, .messages = 10000});
    EXPECT_TRUE(window->wheels.empty());  // nothing before the first frame
    run_frames();
    ASSERT_TRUE(result);
    // 62 steps of 16 ms, then the frame at 1008 ms ends the run before it is drawn.
    EXPECT_NEAR(result->distance_px, 3000 * 0.992, 1e-6);
    EXPECT_DOUBLE_EQ(result->seconds, 1.008);
    ASSERT_EQ(window->wheels.size(), 62u);
    int sent = 0;
    quint64 last_timestamp = 0;
    for (const auto& wheel : window->wheels) {
        EXPECT_EQ(wheel.at, QPointF(600, 400));
        EXPECT_EQ(wheel.pixel_delta.x(), 0);
        EXPECT_GT(wheel.pixel_delta.y(), 0);  // towards the earlier rows
        EXPECT_GT(wheel.timestamp_ms, last_timestamp);
        last_timestamp = wheel.timestamp_ms;
        sent += wheel.pixel_delta.y();
    }
    // Whole pixels per event, the fractions carried: the events add up to the distance.
    EXPECT_EQ(sent, 2976);
    EXPECT_EQ(result->messages, 10000u);
    EXPECT_EQ(result->speed_px_per_s, 3000);
    EXPECT_EQ(result->frames_drawn, 62u);
    EXPECT_EQ(result->frames_presented, 62u);
    EXPECT_NEAR(result->fps, 62.5, 1e-9);
    ASSERT_TRUE(result->refresh_hz);
    EXPECT_EQ(*result->refresh_hz, 50.0);
    EXPECT_EQ(result->long_frames, 0u);
    EXPECT_EQ(result->draw_ms.p99, 2.0);
    EXPECT_GT(result->memory_after.resident_bytes, 0u);
}

TEST_F(ScrollRunTest, AListAtItsEndStillCountsTheDistanceButNoRows) {
    begin({.seconds = 0.5, .speed_px_per_s = 1000, .messages = 10});
    run_frames();
    ASSERT_TRUE(result);
    EXPECT_NEAR(result->distance_px, 496, 1e-6);
    EXPECT_EQ(result->rows_scrolled, 0u);

    // A list that moved reports the rows between its first and last top row, either way.
    result.reset();
    begin({.seconds = 0.1, .speed_px_per_s = 1000, .messages = 10});
    window->frame(time.now());
    top_row = 420;
    run_frames();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rows_scrolled, 80u);
}

TEST_F(ScrollRunTest, NoSecondsEndTheRunAtItsFirstFrameWithoutAWheel) {
    begin({.seconds = 0, .speed_px_per_s = 3000, .messages = 3});
    run_frames();
    ASSERT_TRUE(result);
    EXPECT_TRUE(window->wheels.empty());
    EXPECT_EQ(result->distance_px, 0.0);
    // The one frame of the run gives no interval and no rate.
    EXPECT_EQ(result->present_interval_ms, perf::Stats{});
    EXPECT_EQ(result->fps, 0.0);
}

TEST_F(ScrollRunTest, AWindowThatStopsDrawingNeverEndsTheRun) {
    begin({.seconds = 1.0, .speed_px_per_s = 3000, .messages = 3});
    run_frames(10);
    time.advance(10s);
    EXPECT_FALSE(result);
    EXPECT_TRUE(window->waits_for_a_frame());
}

}  // namespace
}  // namespace app::bench::testing
