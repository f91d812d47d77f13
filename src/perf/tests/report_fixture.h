/*
 * Builds a report with the same figures on each call, for tests that serialise it or write it to
 * disk. The version and environment fields are shared by the scenarios; the switch then fills the
 * metrics section of the scenario asked for and touches no other. The JSON tests compare the
 * result with golden files, so a value changed here has to change there too.
 */
#pragma once

#include "perf/report.h"

namespace perf::testing {

// One report of `scenario` with fixed figures in every field, its own section filled.
inline BenchReport sample_report(Scenario scenario) {
    BenchReport report;
    report.scenario = scenario;
    report.app_version = "0.2.0";
    report.framework = "Qt 6.4.2";
    report.build = "release";
    report.environment.os = "Debian GNU/Linux 12 (bookworm)";
    report.environment.cpu = "Example Core 9000 @ 3.00GHz";
    report.environment.logical_cpus = 8;
    report.environment.memory_bytes = 25'165'824'000;
    report.environment.display_refresh_hz = 60.0;
    const MemorySample memory{150'000'000, 210'000'000, 300'000'000};
    switch (scenario) {
        case Scenario::Startup:
            report.startup = StartupMetrics{std::nullopt, 412.5, memory};
            break;
        case Scenario::Idle:
            report.window_left_front = true;
            report.idle = IdleMetrics{10.0, MemorySample{}, 151'000'000, 0.25, 600};
            break;
        case Scenario::Scroll: {
            ScrollMetrics scroll;
            scroll.seconds = 10.0;
            scroll.messages = 10'000;
            scroll.speed_px_per_s = 3000.0;
            scroll.distance_px = 29'985.5;
            scroll.rows_scrolled = 412;
            scroll.frames_presented = 598;
            scroll.frames_drawn = 600;
            scroll.fps = 59.8;
            scroll.refresh_hz = std::nullopt;
            // 597 intervals lie between the 598 presented frames, one fewer than the frames
            // themselves.
            scroll.present_interval_ms = Stats{597, 16.72, 16.7, 16.9, 33.4, 50.1};
            scroll.draw_ms = Stats{600, 2.1, 2.0, 4.2, 6.0, 12.0};
            scroll.layout_ms = Stats{600, 0.5, 0.4, 1.0, 1.5, 3.0};
            scroll.prepaint_ms = Stats{};
            // Figures at the edges of the JSON number format: 1e-6 and 1e16 take an exponent,
            // 0.00001 does not, and infinity becomes null.
            scroll.paint_ms =
                Stats{600, 1e-6, 0.00001, 1e16, 2.5e17, std::numeric_limits<double>::infinity()};
            scroll.long_frames = 3;
            scroll.memory_before = memory;
            scroll.memory_after = MemorySample{152'000'000, 212'000'000, std::nullopt};
            // NaN is written as null as well. It is unequal to itself, so compare such reports
            // through their text.
            scroll.cpu_percent = std::numeric_limits<double>::quiet_NaN();
            report.scroll = scroll;
            break;
        }
    }
    return report;
}

}  // namespace perf::testing
