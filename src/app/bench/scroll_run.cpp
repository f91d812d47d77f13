/*
 * Scrolls a view at a steady speed and measures the frames it takes. At the start of a frame, a
 * step works out how far the view should have moved by now, asks for the next frame and sends the
 * difference as a wheel event. When the requested time is up, the run gathers frames, memory, CPU
 * time and rows passed, and hands them to the done callback. The run owns itself through the
 * pending frame callback, so it ends when no further frame is scheduled.
 */
#include "app/bench/scroll_run.h"

#include <cmath>

#include "perf/cpu.h"
#include "perf/frame_summary.h"
#include "perf/memory.h"

namespace app::bench {
namespace {

using std::chrono::nanoseconds;

// One measurement; the pending next-frame callback holds the only handle between frames.
class ScrollRun final : public std::enable_shared_from_this<ScrollRun> {
public:
    // The baselines are taken here, so building the run starts the measurement. The initializers
    // read members set before them (window_, clock_, top_row_), so the declaration order matters.
    ScrollRun(std::shared_ptr<FrameWindow> window, ScrollRequest request, TopRow top_row, ScrollDone done,
              ScrollSources sources)
        : window_(std::move(window)),
          request_(request),
          top_row_(std::move(top_row)),
          done_(std::move(done)),
          clock_(*sources.clock),
          collector_(window_->id(), *sources.journal),
          started_(clock_.now()),
          last_step_(started_),
          cpu_start_(perf::cpu_time()),
          memory_before_(perf::memory_sample()),
          start_row_(top_row_()) {
        const QSizeF viewport = window_->viewport();
        // In a viewport of 1000 by 800 the wheel acts at (600, 400).
        position_ = QPointF(0.6 * viewport.width(), 0.5 * viewport.height());
    }

    // Needs a shared_ptr owner, so the constructor cannot call it. The captured handle keeps the
    // run alive until the next frame.
    void schedule() {
        window_->on_next_frame([self = shared_from_this()] { self->step(); });
    }

private:
    void step() {
        collector_.collect();
        const framework::Instant now = clock_.now();
        // With a request of 0 seconds the first step ends the run, and no wheel event is sent.
        if (seconds_since_start(now) >= request_.seconds) {
            finish();
            return;
        }
        // Distance follows the time really passed, so a slow frame moves further: 3000 px/s over
        // 16 ms is 48 px.
        const double d = request_.speed_px_per_s * perf::floating_seconds(now - last_step_);
        last_step_ = now;
        distance_px_ += d;
        // Wheel deltas are whole pixels: the fraction not sent yet goes with the next step.
        const auto target = static_cast<std::int64_t>(std::llround(distance_px_));
        // Steps of 10.4 px bring the total to 10.4, 20.8 and 31.2 and send 10, 11 and 10, so
        // rounding errors do not pile up.
        const std::int64_t delta = target - sent_px_;
        sent_px_ = target;
        // Outside the delta test, because a step too short for a whole pixel must still lead to
        // another frame.
        schedule();
        if (delta != 0) {
            // Timestamps strictly increase: a second step within millisecond 16 is stamped 17.
            timestamp_ms_ =
                std::max<quint64>(timestamp_ms_ + 1, static_cast<quint64>(seconds_since_start(now) * 1000));
            // Positive: away from the person, towards the earlier rows.
            window_->dispatch_wheel(position_, QPoint(0, static_cast<int>(delta)), timestamp_ms_);
        }
    }

    [[nodiscard]] double seconds_since_start(framework::Instant now) const {
        // A time before the start counts as zero, so no negative value reaches the conversion to
        // an unsigned timestamp.
        return now > started_ ? perf::floating_seconds(now - started_) : 0.0;
    }

    void finish() {
        collector_.collect();
        const framework::Instant now = clock_.now();
        const double elapsed = seconds_since_start(now);
        const std::optional<double> refresh_hz = collector_.refresh_hz();
        const perf::FrameFigures figures =
            perf::summarise_frames(collector_.frames(), collector_.presents(), refresh_hz);
        // Rows are unsigned, so the smaller is taken from the larger: going from row 5000 to 4700
        // gives 300 and does not wrap.
        const std::uint64_t row = top_row_();
        perf::ScrollMetrics metrics{
            .seconds = elapsed,
            .messages = request_.messages,
            .speed_px_per_s = request_.speed_px_per_s,
            .distance_px = distance_px_,
            .rows_scrolled = row > start_row_ ? row - start_row_ : start_row_ - row,
            .frames_presented = figures.frames_presented,
            .frames_drawn = figures.frames_drawn,
            .fps = figures.fps,
            .refresh_hz = refresh_hz,
            .present_interval_ms = figures.present_interval_ms,
            .draw_ms = figures.draw_ms,
            .layout_ms = figures.layout_ms,
            .prepaint_ms = figures.prepaint_ms,
            .paint_ms = figures.paint_ms,
            .long_frames = figures.long_frames,
            .memory_before = memory_before_.value_or(perf::MemorySample{}),
            .memory_after = perf::memory_sample().value_or(perf::MemorySample{}),
            .cpu_percent = 0.0,
        };
        // The percentage stays 0 if a CPU reading is missing or no time has passed.
        if (const auto cpu_end = perf::cpu_time(); cpu_start_ && cpu_end && elapsed > 0) {
            metrics.cpu_percent = perf::cpu_percent(*cpu_start_, *cpu_end, now - started_);
        }
        // Emptied before the call, so the callback can run at most once.
        if (auto done = std::exchange(done_, nullptr)) done(metrics);
    }

    std::shared_ptr<FrameWindow> window_;
    ScrollRequest request_;
    TopRow top_row_;
    ScrollDone done_;
    const framework::Clock& clock_;
    perf::FrameCollector collector_;
    framework::Instant started_;
    framework::Instant last_step_;
    std::optional<nanoseconds> cpu_start_;
    std::optional<perf::MemorySample> memory_before_;
    std::uint64_t start_row_;
    QPointF position_;
    double distance_px_ = 0.0;
    std::int64_t sent_px_ = 0;
    quint64 timestamp_ms_ = 0;
};

}  // namespace

void begin_scroll(std::shared_ptr<FrameWindow> window, ScrollRequest request, TopRow top_row, ScrollDone done,
                  ScrollSources sources) {
    std::make_shared<ScrollRun>(std::move(window), request, std::move(top_row), std::move(done), sources)
        ->schedule();
}

void start_scroll_test(std::shared_ptr<FrameWindow> window, ScrollRequest request, TopRow top_row,
                       ScrollDone done) {
    // Taken before the move below, which leaves the window pointer empty; the callback then holds
    // the window.
    FrameWindow& frames = *window;
    // Waiting for a frame first makes the baselines start at a frame, not at whatever moment the
    // caller chose.
    frames.on_next_frame([window = std::move(window), request, top_row = std::move(top_row),
                          done = std::move(done)]() mutable {
        begin_scroll(std::move(window), request, std::move(top_row), std::move(done));
    });
}

}  // namespace app::bench
