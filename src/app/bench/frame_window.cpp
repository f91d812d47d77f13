/*
 * Connects benchmark runs to a real Qt Quick window. Work is tied to frames by a one-shot event
 * filter that waits for the window's update request, and scrolling is fed in as wheel events sent
 * directly to the window. The window is held weakly, so after it is destroyed the queries give
 * neutral answers and the commands do nothing.
 */
#include "app/bench/frame_window.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWheelEvent>

#include "perf/quick/frame_feed.h"

namespace app::bench {
namespace {

// Runs its step once, when the window's next frame starts (the UpdateRequest, before the polish), then
// goes away.
class NextFrame final : public QObject {
public:
    // The window is the parent and owns this object; if the window goes first, the step is dropped
    // without running.
    NextFrame(QQuickWindow& window, std::function<void()> step) : QObject(&window), step_(std::move(step)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::UpdateRequest && step_) {
            watched->removeEventFilter(this);
            // Deletion is deferred because this object is still inside its own event filter.
            deleteLater();
            // Emptied before the call, so an event delivered during the step cannot run it twice.
            // The update request itself still goes on to the window.
            std::exchange(step_, nullptr)();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> step_;
};

}  // namespace

void on_next_frame(QQuickWindow& window, std::function<void()> step) {
    new NextFrame(window, std::move(step));
    window.update();
}

QuickFrameWindow::QuickFrameWindow(QQuickWindow& window)
    : window_(&window), id_(perf::quick::window_id(window)) {
    perf::quick::FrameFeed::of(window);
}

QuickFrameWindow::~QuickFrameWindow() {
    // The connections use the window as context, not this object, so they would otherwise outlive
    // it.
    for (const auto& watch : watches_) QObject::disconnect(watch);
}

std::optional<base::Error> QuickFrameWindow::gone() const {
    if (!QCoreApplication::instance()) return base::Error("app was released");
    if (QCoreApplication::closingDown()) return base::Error("app is quitting");
    if (!window_) return base::Error("window not found");
    return std::nullopt;
}

bool QuickFrameWindow::hidden() const {
    return !window_ || !window_->isVisible() || window_->visibility() == QWindow::Minimized;
}

bool QuickFrameWindow::active() const {
    return window_ && window_->isActive();
}

QSizeF QuickFrameWindow::viewport() const {
    return window_ ? QSizeF(window_->size()) : QSizeF();
}

void QuickFrameWindow::dispatch_wheel(QPointF at, QPoint pixel_delta, quint64 timestamp_ms) {
    if (!window_) return;
    QWheelEvent event(at, window_->mapToGlobal(at), pixel_delta, QPoint(), Qt::NoButton, Qt::NoModifier,
                      Qt::ScrollUpdate, false);
    event.setTimestamp(timestamp_ms);
    // Sent synchronously: the window has handled the wheel event when this returns.
    QGuiApplication::sendEvent(window_, &event);
}

void QuickFrameWindow::on_next_frame(std::function<void()> step) {
    if (window_) bench::on_next_frame(*window_, std::move(step));
}

void QuickFrameWindow::watch_front(std::function<void()> changed) {
    if (!window_) return;
    watches_.push_back(QObject::connect(window_, &QWindow::activeChanged, window_, changed));
    watches_.push_back(QObject::connect(window_, &QWindow::visibilityChanged, window_, changed));
}

void QuickFrameWindow::quit(std::optional<base::Error> failure) {
    if (gone()) return;
    if (!failure) {
        QCoreApplication::quit();
        return;
    }
    // Stored before the exit request, so the message is in place once the event loop ends.
    qApp->setProperty(kFailureProperty, QString::fromStdString(failure->display()));
    QCoreApplication::exit(1);
}

void request_extra_frame(QQuickWindow& window) {
    // The second request has to wait for the first frame: two requests made together would merge
    // into one frame.
    on_next_frame(window, [weak = QPointer<QQuickWindow>(&window)] {
        if (weak) on_next_frame(*weak, [] {});
    });
}

}  // namespace app::bench
