#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "perf/environment.h"
#include "perf/memory.h"
#include "perf/scenario.h"
#include "perf/stats.h"

namespace perf {

struct StartupMetrics {
    std::optional<double> first_frame_ms;  // since the harness spawned the process
    double first_frame_since_main_ms = 0.0;
    MemorySample memory;  // one second after the first presented frame
};

struct IdleMetrics {
    double seconds = 0.0;
    MemorySample memory;  // at the end of the idle period
    std::uint64_t peak_private_bytes = 0;
    double cpu_percent = 0.0;
    std::uint64_t frames_presented = 0;
};

// One measured scroll: the benchmark's and the performance page's scroll test.
struct ScrollMetrics {
    double seconds = 0.0;
    std::uint64_t messages = 0;
    double speed_px_per_s = 0.0;
    double distance_px = 0.0;
    std::optional<std::uint64_t> rows_scrolled;
    std::uint64_t frames_presented = 0;
    std::uint64_t frames_drawn = 0;
    double fps = 0.0;
    std::optional<double> refresh_hz;
    Stats present_interval_ms;
    Stats draw_ms;
    Stats layout_ms;
    Stats prepaint_ms;
    Stats paint_ms;
    std::uint64_t long_frames = 0;
    MemorySample memory_before;
    MemorySample memory_after;
    double cpu_percent = 0.0;
};

// What a benchmark run leaves for the outside harness; a run fills the section of its scenario only.
struct BenchReport {
    std::uint32_t version = 1;
    Scenario scenario = Scenario::Startup;
    std::string app_version;
    std::string framework;  // the UI framework's name and version
    std::string build;
    BenchEnvironment environment;
    bool window_left_front = false;
    std::optional<StartupMetrics> startup;
    std::optional<IdleMetrics> idle;
    std::optional<ScrollMetrics> scroll;
};

}  // namespace perf
