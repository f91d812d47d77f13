/*
 * Turns the draws and presents of one run into summary figures. Present times give the intervals,
 * the rate and the long-frame count; drawn frames give one sample per frame for the whole draw and
 * for each phase, and Stats condenses the samples.
 */
#include "perf/frame_summary.h"

#include <algorithm>

namespace perf {
namespace {

double milliseconds(std::chrono::nanoseconds duration) {
    return static_cast<double>(std::max(duration.count(), std::int64_t{0})) / 1e6;
}

}  // namespace

std::vector<double> present_intervals(std::span<const Instant> presents) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < presents.size(); ++i)
        intervals.push_back(milliseconds(presents[i] - presents[i - 1]));
    return intervals;
}

std::uint64_t long_frames(std::span<const double> intervals_ms, std::optional<double> refresh_hz) {
    // The negated comparison refuses NaN as well as zero and negative rates.
    if (!refresh_hz || !(*refresh_hz > 0)) return 0;
    // At 60 Hz a period is 16.67 ms and the limit 25 ms; an interval of exactly the limit isn't
    // counted.
    const double limit = 1000.0 / *refresh_hz * 1.5;
    return static_cast<std::uint64_t>(
        std::ranges::count_if(intervals_ms, [limit](double interval) { return interval > limit; }));
}

double frames_per_second(std::span<const Instant> presents) {
    if (presents.size() < 2 || !(presents.back() > presents.front())) return 0.0;
    const double seconds = std::chrono::duration<double>(presents.back() - presents.front()).count();
    // 61 presents across one second enclose 60 intervals, hence 60 a second and not 61.
    return static_cast<double>(presents.size() - 1) / seconds;
}

FrameFigures summarise_frames(std::span<const DrawnFrame> frames, std::span<const Instant> presents,
                              std::optional<double> refresh_hz) {
    const std::vector<double> intervals = present_intervals(presents);
    std::vector<double> draw, layout, prepaint, paint;
    for (const DrawnFrame& frame : frames) {
        // Taken from start to end, so time between the phases counts here though it is in none of
        // them.
        draw.push_back(milliseconds(frame.draw_end - frame.draw_start));
        layout.push_back(milliseconds(frame.layout));
        prepaint.push_back(milliseconds(frame.prepaint));
        paint.push_back(milliseconds(frame.paint));
    }
    return {.frames_presented = presents.size(),
            .frames_drawn = frames.size(),
            .fps = frames_per_second(presents),
            .long_frames = long_frames(intervals, refresh_hz),
            .present_interval_ms = Stats::from_samples(intervals),
            .draw_ms = Stats::from_samples(draw),
            .layout_ms = Stats::from_samples(layout),
            .prepaint_ms = Stats::from_samples(prepaint),
            .paint_ms = Stats::from_samples(paint)};
}

}  // namespace perf
