#pragma once

#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QSizeF>
#include <functional>
#include <optional>

#include "base/error.h"
#include "perf/frame_journal.h"

namespace app::bench {

// The application property where a failed benchmark run leaves its message for start-up.
inline constexpr const char* kFailureProperty = "tavix_bench_failure";

// What a benchmark run needs of the main window. The real one is a QQuickWindow; tests give a fake.
class FrameWindow {
public:
    virtual ~FrameWindow() = default;

    [[nodiscard]] virtual perf::WindowId id() const = 0;
    // Why the window can no longer be used ("window not found", "app is quitting"); none while it can.
    [[nodiscard]] virtual std::optional<base::Error> gone() const = 0;
    // Not visible or minimized.
    [[nodiscard]] virtual bool hidden() const = 0;
    [[nodiscard]] virtual bool active() const = 0;
    [[nodiscard]] virtual QSizeF viewport() const = 0;
    // A wheel event with a pixel delta and no notches, as the system would deliver it.
    virtual void dispatch_wheel(QPointF at, QPoint pixel_delta, quint64 timestamp_ms) = 0;
    // Runs `step` at the start of the window's next frame and asks for that frame.
    virtual void on_next_frame(std::function<void()> step) = 0;
    // Calls `changed` whenever the window's activation or its hidden state changes.
    virtual void watch_front(std::function<void()> changed) = 0;
    // Ends the application, the same request as the Quit action; with a failure, the program then exits
    // with code 1 and that message.
    virtual void quit(std::optional<base::Error> failure) = 0;
};

// The main window as a FrameWindow.
class QuickFrameWindow final : public FrameWindow {
public:
    explicit QuickFrameWindow(QQuickWindow& window);
    ~QuickFrameWindow() override;

    [[nodiscard]] perf::WindowId id() const override { return id_; }
    [[nodiscard]] std::optional<base::Error> gone() const override;
    [[nodiscard]] bool hidden() const override;
    [[nodiscard]] bool active() const override;
    [[nodiscard]] QSizeF viewport() const override;
    void dispatch_wheel(QPointF at, QPoint pixel_delta, quint64 timestamp_ms) override;
    void on_next_frame(std::function<void()> step) override;
    void watch_front(std::function<void()> changed) override;
    void quit(std::optional<base::Error> failure) override;

private:
    QPointer<QQuickWindow> window_;
    perf::WindowId id_;
    std::vector<QMetaObject::Connection> watches_;
};

// Runs `step` at the start of the window's next frame (its update request, before the polish) and asks
// for that frame.
void on_next_frame(QQuickWindow& window, std::function<void()> step);

// At the window's next frame, asks for one frame more, so a window that just opened draws twice.
void request_extra_frame(QQuickWindow& window);

}  // namespace app::bench
