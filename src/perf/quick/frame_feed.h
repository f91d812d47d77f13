#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "perf/frame_journal.h"

namespace perf::quick {

// The journal's id of a window.
WindowId window_id(const QQuickWindow& window);

// Feeds the frame journal from one window's signals, on whichever thread emits them (the render thread
// of the threaded loop, the main thread of the basic one). A frame runs: UpdateRequest, afterAnimating,
// beforeFrameBegin, before/afterSynchronizing, before/afterRendering, frameSwapped, afterFrameEnd.
// Its draw runs from the UpdateRequest (or afterAnimating when no request came) to afterRendering;
// layout is the polish up to afterAnimating, prepaint the synchronisation, paint the rendering;
// frameSwapped is the present. Idle while the journal's switch is off.
class FrameFeed final : public QObject {
public:
    // The window's feed, created on first use; it lives as the window's child.
    static FrameFeed& of(QQuickWindow& window, FrameJournal& journal = FrameJournal::process());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameFeed(QQuickWindow& window, FrameJournal& journal);
    void read_refresh_rate();
    void on_after_animating();
    void on_before_synchronizing();
    void on_after_synchronizing();
    void on_before_rendering();
    void on_after_rendering();
    void on_frame_swapped();
    // Appends the frame in flight, if any, ending now. Called with mutex_ held.
    void close_frame(Instant now);
    [[nodiscard]] std::optional<std::chrono::nanoseconds> refresh_interval() const;

    FrameJournal& journal_;
    QPointer<QQuickWindow> window_;
    const WindowId id_;
    std::atomic<std::int64_t> refresh_interval_ns_{0};  // 0: unknown

    std::mutex mutex_;
    // The main thread's part of the next frame, handed over at synchronisation.
    std::optional<Instant> next_start_;
    std::chrono::nanoseconds next_layout_{0};
    bool next_animated_ = false;
    // The frame the renderer works on.
    struct InFlight {
        Instant start;
        std::chrono::nanoseconds layout{0};
        std::chrono::nanoseconds prepaint{0};
        std::chrono::nanoseconds paint{0};
        Instant phase_start;
    };
    std::optional<InFlight> in_flight_;
};

// A collector of the window's frames, with the window's feed running.
std::unique_ptr<FrameCollector> collect_frames(QQuickWindow& window);

}  // namespace perf::quick
