#pragma once

#include <QObject>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/bench/frame_window.h"
#include "app/bench/scroll_run.h"
#include "base/error.h"
#include "framework/clock.h"
#include "framework/timers.h"
#include "perf/frame_journal.h"
#include "perf/report.h"

namespace app::bench {

// A benchmark run's request, from the command line.
struct BenchRequest {
    perf::Scenario scenario = perf::Scenario::Startup;
    std::filesystem::path out;
    double seconds = 10.0;
    double speed_px_per_s = 3000.0;
};

// What the run reads of the messages view.
struct MessageRows {
    std::function<std::uint64_t()> count;  // rows the view holds
    TopRow top;
};

// Where the run's time, frames and report details come from; tests give their own.
struct DriverSources {
    const framework::Clock* clock = &framework::system_clock();
    framework::Timers* timers = &framework::qt_timers();
    perf::FrameJournal* journal = &perf::FrameJournal::process();
};

// The report's fixed facts about the program.
struct ProgramFacts {
    std::string app_version;
    std::string framework;  // the UI framework's name and version
    std::string build = "release";
};

// The longest --seconds a run accepts.
inline constexpr double kMaxSeconds = 1e6;

class Driver;

// A running benchmark; dropping it stops the run.
class BenchRun {
public:
    explicit BenchRun(std::shared_ptr<Driver> driver);
    ~BenchRun();
    BenchRun(BenchRun&&) noexcept;
    BenchRun& operator=(BenchRun&&) noexcept;

private:
    std::shared_ptr<Driver> driver_;
};

// Starts a run before the window has drawn anything: the frame profiler goes on at once so the first frame
// is in the journal, the report left by an earlier run is removed, and the window is watched from its
// first present. The run then waits for that present, plays its scenario on timers (the main thread never
// blocks), writes the report and quits: exit code 0, or 1 when the run or the write failed, after logging
// "benchmark failed: …" or "could not write the benchmark report: …" (target tavix::bench).
[[nodiscard]] BenchRun start(BenchRequest request, ProgramFacts facts, framework::Instant program_start,
                             MessageRows rows, std::shared_ptr<FrameWindow> window,
                             DriverSources sources = {});

}  // namespace app::bench
