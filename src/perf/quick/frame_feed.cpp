/*
 * Times the stages of a Qt Quick window's frames and appends them to the journal. The update
 * request and afterAnimating fill the next_ fields; beforeSynchronizing moves these into
 * in_flight_, the later signals add the phase times, and close_frame writes the drawn record.
 * frameSwapped then adds the presented one. Handlers can run on the GUI or the render thread, so
 * mutex_ guards both sets of fields, and nothing is timed while the journal is off.
 */
#include "perf/quick/frame_feed.h"

#include <QEvent>
#include <QScreen>

namespace perf::quick {
namespace {

Instant now() {
    return std::chrono::steady_clock::now();
}

constexpr const char* kFeedName = "tavix-frame-feed";

}  // namespace

WindowId window_id(const QQuickWindow& window) {
    return reinterpret_cast<WindowId>(&window);
}

FrameFeed& FrameFeed::of(QQuickWindow& window, FrameJournal& journal) {
    // A window's feed is found again by its object name, and the journal argument is not used for
    // an existing one. A new feed is owned by the window, its QObject parent.
    if (auto* feed = window.findChild<FrameFeed*>(QLatin1String(kFeedName), Qt::FindDirectChildrenOnly))
        return *feed;
    return *new FrameFeed(window, journal);
}

FrameFeed::FrameFeed(QQuickWindow& window, FrameJournal& journal)
    : QObject(&window), journal_(journal), window_(&window), id_(window_id(window)) {
    setObjectName(QLatin1String(kFeedName));
    read_refresh_rate();
    connect(&window, &QWindow::screenChanged, this, &FrameFeed::read_refresh_rate);
    window.installEventFilter(this);
    // Direct: each signal is timed on the thread that emits it.
    connect(&window, &QQuickWindow::afterAnimating, this, &FrameFeed::on_after_animating,
            Qt::DirectConnection);
    connect(&window, &QQuickWindow::beforeSynchronizing, this, &FrameFeed::on_before_synchronizing,
            Qt::DirectConnection);
    connect(&window, &QQuickWindow::afterSynchronizing, this, &FrameFeed::on_after_synchronizing,
            Qt::DirectConnection);
    connect(&window, &QQuickWindow::beforeRendering, this, &FrameFeed::on_before_rendering,
            Qt::DirectConnection);
    connect(&window, &QQuickWindow::afterRendering, this, &FrameFeed::on_after_rendering,
            Qt::DirectConnection);
    connect(&window, &QQuickWindow::frameSwapped, this, &FrameFeed::on_frame_swapped, Qt::DirectConnection);
}

void FrameFeed::read_refresh_rate() {
    const QScreen* screen = window_ ? window_->screen() : nullptr;
    // Without a window or screen 0 is stored, which refresh_interval reports as none; 60 Hz gives
    // 16,666,666 ns. The value is atomic because close_frame can read it from the render thread.
    const double hz = screen ? screen->refreshRate() : 0.0;
    // Below 2 Hz a display reports its default, not a rate.
    refresh_interval_ns_.store(hz >= 2.0 ? static_cast<std::int64_t>(1e9 / hz) : 0,
                               std::memory_order_relaxed);
}

std::optional<std::chrono::nanoseconds> FrameFeed::refresh_interval() const {
    const std::int64_t ns = refresh_interval_ns_.load(std::memory_order_relaxed);
    if (ns == 0) return std::nullopt;
    return std::chrono::nanoseconds(ns);
}

bool FrameFeed::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::UpdateRequest && journal_.is_on()) {
        const std::scoped_lock lock(mutex_);
        // A polish that reached no synchronisation drew nothing: its start does not carry over.
        if (!next_start_ || next_animated_) {
            next_start_ = now();
            next_animated_ = false;
        }
    }
    // The event is only observed; returning true would keep it from the window.
    return QObject::eventFilter(watched, event);
}

void FrameFeed::on_after_animating() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    // Without an update request the layout starts and ends here, giving 0. A start already used by
    // an earlier afterAnimating is replaced, as that pass never synchronised.
    if (!next_start_ || next_animated_) next_start_ = at;
    next_layout_ = at - *next_start_;
    next_animated_ = true;
}

void FrameFeed::on_before_synchronizing() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    // Replaces any frame left unfinished. If the journal came on after the earlier handlers had
    // passed, the start falls back to this moment. Clearing the next_ fields lets the following
    // frame start while this one is rendered.
    in_flight_ = InFlight{.start = next_start_.value_or(at), .layout = next_layout_, .phase_start = at};
    next_start_.reset();
    next_layout_ = {};
    next_animated_ = false;
}

void FrameFeed::on_after_synchronizing() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    if (in_flight_) in_flight_->prepaint = at - in_flight_->phase_start;
}

void FrameFeed::on_before_rendering() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    // Restarts the phase clock, so the gap since synchronising is in neither prepaint nor paint.
    if (in_flight_) in_flight_->phase_start = at;
}

void FrameFeed::on_after_rendering() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    if (in_flight_) in_flight_->paint = at - in_flight_->phase_start;
    close_frame(at);
}

void FrameFeed::on_frame_swapped() {
    if (!journal_.is_on()) return;
    const Instant at = now();
    const std::scoped_lock lock(mutex_);
    // Does nothing when on_after_rendering has already closed the frame; otherwise it puts the
    // drawn record ahead of the presented one.
    close_frame(at);
    journal_.append(PresentedFrame{.window = id_, .at = at});
}

// Callers hold mutex_, and append then takes the journal's lock inside it.
void FrameFeed::close_frame(Instant now) {
    if (!in_flight_) return;
    journal_.append(DrawnFrame{.window = id_,
                               .refresh_interval = refresh_interval(),
                               .draw_start = in_flight_->start,
                               .draw_end = now,
                               .layout = in_flight_->layout,
                               .prepaint = in_flight_->prepaint,
                               .paint = in_flight_->paint});
    in_flight_.reset();
}

std::unique_ptr<FrameCollector> collect_frames(QQuickWindow& window) {
    // The feed is attached first, so it is in place when the collector switches the journal on.
    FrameFeed::of(window);
    return std::make_unique<FrameCollector>(window_id(window));
}

}  // namespace perf::quick
