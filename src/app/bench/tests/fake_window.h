/*
 * Gives the benchmark code a window whose every answer the test sets and whose every request it
 * can read back. Steps handed to on_next_frame wait until the test calls frame, which runs them
 * and then writes one drawn and one presented frame to the journal. Wheel events and quits are
 * only recorded, so a quit ends nothing by itself.
 */
#pragma once

#include <vector>

#include "app/bench/frame_window.h"
#include "framework/timers.h"

namespace app::bench::testing {

// A window that draws only when the test says so, into the test's own journal.
class FakeWindow final : public FrameWindow {
public:
    struct Wheel {
        QPointF at;
        QPoint pixel_delta;
        quint64 timestamp_ms;
    };

    // Keeps a reference, so the journal must outlive the window.
    explicit FakeWindow(perf::FrameJournal& journal) : journal_(journal) {}

    [[nodiscard]] perf::WindowId id() const override { return 7; }
    [[nodiscard]] std::optional<base::Error> gone() const override {
        if (closed) return base::Error("window not found");
        return std::nullopt;
    }
    [[nodiscard]] bool hidden() const override { return is_hidden; }
    [[nodiscard]] bool active() const override { return is_active; }
    [[nodiscard]] QSizeF viewport() const override { return {1000, 800}; }
    void dispatch_wheel(QPointF at, QPoint pixel_delta, quint64 timestamp_ms) override {
        wheels.push_back({at, pixel_delta, timestamp_ms});
    }
    void on_next_frame(std::function<void()> step) override { next_frame_.push_back(std::move(step)); }
    // Holds one observer; a later call replaces it.
    void watch_front(std::function<void()> changed) override { front_changed_ = std::move(changed); }
    void quit(std::optional<base::Error> failure) override {
        quits.push_back(failure ? failure->display() : std::string());
    }

    // One frame at `at`: the steps waiting for it run first, then it is drawn and presented.
    void frame(framework::Instant at) {
        // The queue is emptied before the steps run, so a step that asks for another frame is kept
        // for the next call and does not disturb this loop.
        for (auto& step : std::exchange(next_frame_, {})) step();
        journal_.append(perf::DrawnFrame{.window = id(),
                                         .refresh_interval = std::chrono::milliseconds(20),
                                         .draw_start = at,
                                         .draw_end = at + std::chrono::milliseconds(2)});
        // Presented at the instant drawing started, not 2 ms later, so a test finds exactly the
        // time it passed in.
        journal_.append(perf::PresentedFrame{.window = id(), .at = at});
    }
    void set_front(bool active, bool hidden) {
        // Both fields change before the call, so the observer reads the new state.
        is_active = active;
        is_hidden = hidden;
        if (front_changed_) front_changed_();
    }
    [[nodiscard]] bool waits_for_a_frame() const { return !next_frame_.empty(); }

    bool closed = false;
    bool is_hidden = false;
    bool is_active = true;
    std::vector<Wheel> wheels;
    std::vector<std::string> quits;

private:
    perf::FrameJournal& journal_;
    std::vector<std::function<void()>> next_frame_;
    std::function<void()> front_changed_;
};

}  // namespace app::bench::testing
