#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "perf/frame_journal.h"
#include "perf/stats.h"

namespace perf {

// Milliseconds between neighbouring presents (0 where the later is not after the earlier); n presents
// give n - 1 intervals.
std::vector<double> present_intervals(std::span<const Instant> presents);

// Intervals longer than one and a half refresh periods; none without a refresh rate.
std::uint64_t long_frames(std::span<const double> intervals_ms, std::optional<double> refresh_hz);

// Presents per second between the first and the last; 0 with fewer than two or no time between them.
double frames_per_second(std::span<const Instant> presents);

// What a run's frames add up to.
struct FrameFigures {
    std::uint64_t frames_presented = 0;
    std::uint64_t frames_drawn = 0;
    double fps = 0.0;
    std::uint64_t long_frames = 0;
    Stats present_interval_ms;
    Stats draw_ms;
    Stats layout_ms;
    Stats prepaint_ms;
    Stats paint_ms;
};

FrameFigures summarise_frames(std::span<const DrawnFrame> frames, std::span<const Instant> presents,
                              std::optional<double> refresh_hz);

}  // namespace perf
