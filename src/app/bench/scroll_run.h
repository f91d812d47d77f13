#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/bench/frame_window.h"
#include "framework/clock.h"
#include "perf/frame_journal.h"
#include "perf/report.h"

namespace app::bench {

struct ScrollRequest {
    double seconds = 5.0;
    double speed_px_per_s = 3000.0;
    std::uint64_t messages = 0;  // rows in the list, for the report
};

// The message list's logical top row now.
using TopRow = std::function<std::uint64_t()>;
using ScrollDone = std::function<void(const perf::ScrollMetrics&)>;

// Where a scroll's time and frames come from; tests give their own.
struct ScrollSources {
    const framework::Clock* clock = &framework::system_clock();
    perf::FrameJournal* journal = &perf::FrameJournal::process();
};

// Scrolls the list with one wheel event at the start of each frame, paced by the time that really passed
// since the previous step, at (0.6 w, 0.5 h) of the window, for `seconds`; then hands the measured frames
// to `done`. Nothing is scrolled before the first frame. When the window stops drawing, no step runs and
// `done` is never called.
void begin_scroll(std::shared_ptr<FrameWindow> window, ScrollRequest request, TopRow top_row, ScrollDone done,
                  ScrollSources sources = {});

// The performance page's scroll test: begins the scroll at the window's next frame.
void start_scroll_test(std::shared_ptr<FrameWindow> window, ScrollRequest request, TopRow top_row,
                       ScrollDone done);

}  // namespace app::bench
