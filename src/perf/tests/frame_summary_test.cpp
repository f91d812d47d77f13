/*
 * Checks how present times and drawn frames become intervals, a frame rate, a count of long frames
 * and statistics per draw phase. Inputs are built from plain milliseconds, so each expected figure
 * can be worked out by hand.
 */
#include "perf/frame_summary.h"

#include <gtest/gtest.h>

namespace perf {
namespace {

using namespace std::chrono_literals;

std::vector<Instant> presents_at(std::initializer_list<double> ms) {
    std::vector<Instant> at;
    for (double m : ms)
        at.push_back(Instant{} + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::duration<double, std::milli>(m)));
    return at;
}

TEST(FrameSummaryTest, LongFramesAreThoseBeyondOneAndAHalfRefreshPeriods) {
    const std::vector<double> intervals{16.7, 25.0, 25.1, 40.0};
    // At 60 Hz the limit is 1.5 * 1000 / 60 = 25 ms. An interval of exactly 25.0 is not beyond it,
    // so only 25.1 and 40.0 count. Without a usable rate nothing is long.
    EXPECT_EQ(long_frames(intervals, 60.0), 2u);
    EXPECT_EQ(long_frames(intervals, std::nullopt), 0u);
    EXPECT_EQ(long_frames(intervals, 0.0), 0u);
}

TEST(FrameSummaryTest, FewerThanTwoPresentsGiveNoIntervalsAndNoRate) {
    for (const auto& presents : {presents_at({}), presents_at({5})}) {
        const FrameFigures figures = summarise_frames({}, presents, 60.0);
        EXPECT_EQ(figures.present_interval_ms, Stats{});
        EXPECT_EQ(figures.fps, 0.0);
        EXPECT_EQ(figures.long_frames, 0u);
        EXPECT_EQ(figures.frames_presented, presents.size());
    }
    // Two presents at one instant: no time between them, no rate.
    EXPECT_EQ(frames_per_second(presents_at({5, 5})), 0.0);
}

TEST(FrameSummaryTest, SummarisesPresentsAndDrawPhases) {
    // The last present lies before the one ahead of it, so its interval is 0 rather than -10.
    const auto presents = presents_at({0, 16, 32, 80, 70});
    EXPECT_EQ(present_intervals(presents), (std::vector<double>{16, 16, 48, 0}));
    const Instant start{};
    const std::vector<DrawnFrame> frames{
        {.window = 1,
         .draw_start = start,
         .draw_end = start + 4ms,
         .layout = 1ms,
         .prepaint = 2ms,
         .paint = 500us},
        {.window = 1, .draw_start = start + 10ms, .draw_end = start + 12ms},
        // A frame whose end came before its start counts as no time.
        {.window = 1, .draw_start = start + 20ms, .draw_end = start + 19ms},
    };
    const FrameFigures figures = summarise_frames(frames, presents, 60.0);
    EXPECT_EQ(figures.frames_drawn, 3u);
    EXPECT_EQ(figures.frames_presented, 5u);
    // Four intervals over the 70 ms from the first present to the last one in the list.
    EXPECT_DOUBLE_EQ(figures.fps, 4 / 0.07);
    // Only the 48 ms interval passes the 25 ms limit.
    EXPECT_EQ(figures.long_frames, 1u);
    EXPECT_EQ(figures.draw_ms.max, 4.0);
    // The draws sort to 0, 2 and 4 ms, and the nearest rank for the median is the second.
    EXPECT_EQ(figures.draw_ms.p50, 2.0);
    EXPECT_EQ(figures.draw_ms.count, 3u);
    EXPECT_EQ(figures.layout_ms.max, 1.0);
    EXPECT_EQ(figures.prepaint_ms.max, 2.0);
    EXPECT_EQ(figures.paint_ms.max, 0.5);
}

}  // namespace
}  // namespace perf
