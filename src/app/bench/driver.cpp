/*
 * Runs one benchmark scenario against a window and writes its report. The run waits for the first
 * present, gives the window a moment to become active, plays the startup, idle or scroll scenario,
 * and ends in finish or fail, which both ask the window to quit. Control passes through one chain
 * of timer steps, so the members need no locking as long as timers and window callbacks arrive on
 * one thread. The frame collector lives until the run ends, except in a scroll, which measures
 * with its own.
 */
#include "app/bench/driver.h"

#include <cmath>
#include <system_error>

#include "perf/cpu.h"
#include "perf/environment.h"
#include "perf/memory.h"
#include "perf/spawn_time.h"
#include "perf/write_report.h"
#include "platform/log.h"

namespace app::bench {

using namespace std::chrono_literals;
using framework::Instant;
using std::chrono::nanoseconds;

namespace {

constexpr auto kFirstFrameWait = 30s;
constexpr auto kMessagesWait = 30s;
constexpr auto kPollEvery = 5ms;
constexpr auto kStartupSettle = 1s;
// How long the window's own activation request may take to arrive after its first present: on X it
// comes back as an event, which can follow the first frame.
constexpr auto kActivationGrace = 500ms;
constexpr auto kIdleSettle = 3s;
constexpr auto kScrollSettle = 2s;
constexpr auto kIdleSampleEvery = 1s;
constexpr auto kScrollCheckEvery = 50ms;
constexpr auto kScrollGrace = 30s;
constexpr const char* kTarget = "tavix::bench";

// Needs a bounded input: a 64-bit count of nanoseconds overflows near 9.2e9 seconds, far above
// kMaxSeconds.
nanoseconds seconds_as_duration(double seconds) {
    return std::chrono::duration_cast<nanoseconds>(std::chrono::duration<double>(seconds));
}

// A failed reading becomes a default sample, so it does not fail the run.
perf::MemorySample memory_now() {
    return perf::memory_sample().value_or(perf::MemorySample{});
}

}  // namespace

// One run, as a chain of timer steps; each step holds the driver only weakly, so dropping the run ends it.
class Driver final : public std::enable_shared_from_this<Driver> {
public:
    // The collector asks the member window_ for its id because the parameter has been moved from;
    // window_ must therefore stay declared before collector_.
    Driver(BenchRequest request, ProgramFacts facts, Instant program_start, MessageRows rows,
           std::shared_ptr<FrameWindow> window, DriverSources sources)
        : request_(std::move(request)),
          facts_(std::move(facts)),
          program_start_(program_start),
          rows_(std::move(rows)),
          window_(std::move(window)),
          sources_(sources),
          collector_(std::make_unique<perf::FrameCollector>(window_->id(), *sources.journal)) {}

    // Kept out of the constructor because weak_from_this works only once a shared_ptr owns the
    // driver.
    void begin() {
        // A report left by an earlier run must not pass for this run's.
        std::error_code ignored;
        std::filesystem::remove(request_.out, ignored);
        // The callback is weak because the driver owns the window; a strong handle stored there
        // could keep both alive.
        window_->watch_front([weak = weak_from_this()] {
            if (auto self = weak.lock()) self->on_front_change();
        });
        // The finite check is needed for NaN, which would pass both comparisons. A refused request
        // has already lost its old report.
        if (!std::isfinite(request_.seconds) || request_.seconds < 0 || request_.seconds > kMaxSeconds) {
            fail(base::Error("--seconds must be a number of seconds from 0 to " +
                             std::to_string(static_cast<long long>(kMaxSeconds))));
            return;
        }
        const Instant deadline = now() + kFirstFrameWait;
        poll(
            kPollEvery, deadline, "no frame was presented in 30s",
            [this] {
                collector_->collect();
                return !collector_->presents().empty();
            },
            [this] { on_first_present(); });
    }

private:
    using Step = std::function<void()>;

    [[nodiscard]] Instant now() const { return sources_.clock->now(); }

    // Steps may capture a bare this: the locked handle keeps the driver alive while the step runs.
    // There is one timer_ member, so a step must start at most one successor.
    void after(nanoseconds delay, Step step) {
        timer_ = sources_.timers->start(delay, [weak = weak_from_this(), step = std::move(step)] {
            if (auto self = weak.lock()) step();
        });
    }

    // Checks `ready` now and then every `every` until it holds (then `next`) or `deadline` passed.
    void poll(nanoseconds every, Instant deadline, std::string timeout, std::function<bool()> ready,
              Step next) {
        // Readiness is tested before the deadline, so a condition that comes true late still
        // counts.
        if (ready()) {
            next();
            return;
        }
        // A ready check may itself call fail; without this test the poll would start a new timer
        // after the run ended.
        if (ended_) return;
        if (now() > deadline) {
            fail(base::Error(std::move(timeout)));
            return;
        }
        after(every, [this, every, deadline, timeout = std::move(timeout), ready = std::move(ready),
                      next = std::move(next)]() mutable {
            poll(every, deadline, std::move(timeout), std::move(ready), std::move(next));
        });
    }

    void on_front_change() {
        // Once set, the flag stays set: coming back to the front does not undo it.
        if (armed_ && (window_->hidden() || !window_->active())) left_front_ = true;
    }

    void on_first_present() {
        // The poll continues here only with at least one present, so the iterator can be
        // dereferenced.
        first_present_ = *std::ranges::min_element(collector_->presents());
        wait_for_activation(now() + kActivationGrace);
    }

    // Waits only for a visible window that is not active yet. When the grace runs out the run goes
    // on regardless, and the report marks the window as not in front.
    void wait_for_activation(Instant deadline) {
        if (auto gone = window_->gone()) {
            fail(base::Error("the window closed after its first frame", *gone));
            return;
        }
        if (!window_->hidden() && !window_->active() && now() < deadline) {
            after(kPollEvery, [this, deadline] { wait_for_activation(deadline); });
            return;
        }
        // Must be set before the call below, which ignores changes while unarmed. The call catches
        // a window that was already hidden or inactive.
        armed_ = true;
        on_front_change();
        play_scenario();
    }

    void play_scenario() {
        // Read now because the scroll case drops the collector.
        refresh_hz_ = collector_->refresh_hz();
        switch (request_.scenario) {
            // If the activation wait took 400 ms, 600 ms remain; the lower bound of zero covers a
            // first present more than a second old.
            case perf::Scenario::Startup:
                // A second after the first present, whatever the activation wait took of it.
                after(std::max<nanoseconds>(first_present_ + kStartupSettle - now(), 0ns),
                      [this] { finish_startup(); });
                break;
            case perf::Scenario::Idle:
                wait_for_messages([this] { after(kIdleSettle, [this] { begin_idle(); }); });
                break;
            case perf::Scenario::Scroll:
                // The scroll keeps its own collector.
                collector_.reset();
                wait_for_messages([this] { after(kScrollSettle, [this] { begin_scroll_run(); }); });
                break;
        }
    }

    void finish_startup() {
        perf::StartupMetrics startup{
            .first_frame_ms = perf::since_spawn_ms(first_present_),
            .first_frame_since_main_ms = perf::floating_seconds(first_present_ - program_start_) * 1000.0,
            .memory = memory_now(),
        };
        perf::BenchReport report = base_report();
        report.startup = startup;
        finish(std::move(report));
    }

    void wait_for_messages(Step next) {
        // If the window closes, the check fails the run itself and returns false; poll then sees
        // ended_ and stops.
        poll(
            kPollEvery, now() + kMessagesWait, "the messages did not load in 30s",
            [this] {
                if (auto gone = window_->gone()) {
                    fail(base::Error("the window closed while the messages loaded", *gone));
                    return false;
                }
                return rows_.count() != 0;
            },
            std::move(next));
    }

    void begin_idle() {
        // Collecting before clearing drains the frames recorded so far, so that they are not
        // counted as idle frames.
        collector_->collect();
        collector_->clear();
        idle_start_ = now();
        idle_cpu_start_ = perf::cpu_time();
        idle_deadline_ = idle_start_ + seconds_as_duration(request_.seconds);
        idle_step();
    }

    void idle_step() {
        const Instant at = now();
        if (at >= idle_deadline_) {
            finish_idle();
            return;
        }
        // The last wait is cut to the time left: 2.5 s is sampled after 1 s, 2 s and 2.5 s.
        after(std::min<nanoseconds>(idle_deadline_ - at, kIdleSampleEvery), [this] {
            if (const auto sample = perf::memory_sample()) peak_ = std::max(peak_, sample->private_bytes);
            idle_step();
        });
    }

    void finish_idle() {
        collector_->collect();
        // The report gives the time actually measured, which can exceed the request when a timer
        // fires late.
        const nanoseconds elapsed = now() - idle_start_;
        perf::IdleMetrics idle{.seconds = perf::floating_seconds(elapsed), .memory = memory_now()};
        // The closing sample counts towards the peak too, so a run of 0 seconds, which takes no
        // periodic samples, still has one.
        idle.peak_private_bytes = std::max(peak_, idle.memory.private_bytes);
        // Without both CPU readings the percentage keeps its default.
        if (const auto cpu_end = perf::cpu_time(); idle_cpu_start_ && cpu_end) {
            idle.cpu_percent = perf::cpu_percent(*idle_cpu_start_, *cpu_end, elapsed);
        }
        idle.frames_presented = collector_->presents().size();
        perf::BenchReport report = base_report();
        report.idle = idle;
        finish(std::move(report));
    }

    void begin_scroll_run() {
        if (auto gone = window_->gone()) {
            fail(base::Error("the window closed before the scroll started", *gone));
            return;
        }
        // The scroll can outlive this driver, since the window's pending callback holds it. Its
        // result therefore goes to a shared slot and not through this.
        auto slot = std::make_shared<std::optional<perf::ScrollMetrics>>();
        begin_scroll(window_, {request_.seconds, request_.speed_px_per_s, rows_.count()}, rows_.top,
                     [slot](const perf::ScrollMetrics& metrics) { *slot = metrics; },
                     {.clock = sources_.clock, .journal = sources_.journal});
        // A 10 s scroll gets 40 s in all. Scroll steps run on the window's frames, so a window
        // that draws none would otherwise keep the run waiting forever.
        const Instant deadline = now() + seconds_as_duration(request_.seconds) + kScrollGrace;
        poll(
            kScrollCheckEvery, deadline, "the scroll did not finish; was the window covered?",
            [slot] { return slot->has_value(); },
            [this, slot] {
                // Must precede base_report, which reads refresh_hz_; if the scroll measured no
                // rate, the earlier one stays.
                if ((*slot)->refresh_hz) refresh_hz_ = (*slot)->refresh_hz;
                perf::BenchReport report = base_report();
                report.scroll = **slot;
                finish(std::move(report));
            });
    }

    // Takes the refresh rate and the front flag as they are at the call, so call it when the
    // scenario is over.
    [[nodiscard]] perf::BenchReport base_report() const {
        return {.version = 1,
                .scenario = request_.scenario,
                .app_version = facts_.app_version,
                .framework = facts_.framework,
                .build = facts_.build,
                .environment = perf::environment(refresh_hz_),
                .window_left_front = left_front_};
    }

    void finish(perf::BenchReport report) {
        ended_ = true;
        collector_.reset();
        if (auto written = perf::write_report(request_.out, report); !written) {
            const base::Error error("could not write the benchmark report", written.error());
            platform::log::error(kTarget, error.display());
            window_->quit(error);
            return;
        }
        platform::log::info(kTarget, "benchmark report written", {{"path", request_.out.string()}});
        window_->quit(std::nullopt);
    }

    void fail(base::Error cause) {
        // Set before anything else because fail can run inside a poll check, and poll tests this
        // flag on return.
        ended_ = true;
        timer_.cancel();
        collector_.reset();
        const base::Error error("benchmark failed", std::move(cause));
        platform::log::error(kTarget, error.display());
        window_->quit(error);
    }

    BenchRequest request_;
    ProgramFacts facts_;
    Instant program_start_;
    MessageRows rows_;
    std::shared_ptr<FrameWindow> window_;
    DriverSources sources_;
    std::unique_ptr<perf::FrameCollector> collector_;
    framework::Timer timer_;
    bool ended_ = false;
    bool armed_ = false;
    bool left_front_ = false;
    Instant first_present_;
    std::optional<double> refresh_hz_;
    Instant idle_start_;
    Instant idle_deadline_;
    std::optional<nanoseconds> idle_cpu_start_;
    std::uint64_t peak_ = 0;
};

BenchRun::BenchRun(std::shared_ptr<Driver> driver) : driver_(std::move(driver)) {}
// Timers and the window watch hold the driver weakly, so destroying this handle normally destroys
// the driver and turns pending steps into no-ops.
BenchRun::~BenchRun() = default;
BenchRun::BenchRun(BenchRun&&) noexcept = default;
BenchRun& BenchRun::operator=(BenchRun&&) noexcept = default;

BenchRun start(BenchRequest request, ProgramFacts facts, Instant program_start, MessageRows rows,
               std::shared_ptr<FrameWindow> window, DriverSources sources) {
    auto driver = std::make_shared<Driver>(std::move(request), std::move(facts), program_start,
                                           std::move(rows), std::move(window), sources);
    // This may already quit the window before start returns, as when the seconds are out of range.
    driver->begin();
    return BenchRun(std::move(driver));
}

}  // namespace app::bench
