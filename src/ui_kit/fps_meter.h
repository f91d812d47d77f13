#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/timers.h"
#include "perf/frame_journal.h"
#include "perf/memory.h"

namespace ui_kit {

// Where the meter's readings come from; tests hand in fake time, fixed readings and a journal of their own.
struct FpsMeterSources {
    framework::Clock* clock = &framework::system_clock();
    framework::Timers* timers = &framework::qt_timers();
    std::function<std::optional<std::chrono::nanoseconds>()> cpu_time;  // perf::cpu_time when unset
    std::function<std::optional<perf::MemorySample>()> memory_sample;   // perf::memory_sample when unset
    // The window's frames from the call on; perf::quick::collect_frames when unset.
    std::function<std::unique_ptr<perf::FrameCollector>(QQuickWindow&)> collect_frames;
};

// The figures of the frames-per-second overlay: the frames its window drew over the last second and
// their mean draw time, the process's CPU use over that second and its private memory, read once a
// second while `active` with a window. It never asks for a frame: it counts the ones drawn anyway.
// Inactive it reads nothing, arms no timer and holds no frame collector, so the frame journal stays
// switched off unless something else reads it.
class FpsMeter : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active WRITE set_active NOTIFY activeChanged)
    Q_PROPERTY(QQuickWindow* window READ window WRITE set_window NOTIFY windowChanged)
    Q_PROPERTY(QString fps READ fps_text NOTIFY changed)
    Q_PROPERTY(QString drawTime READ draw_time_text NOTIFY changed)
    Q_PROPERTY(QString cpu READ cpu_text NOTIFY changed)
    Q_PROPERTY(QString memory READ memory_text NOTIFY changed)
public:
    static constexpr auto kPeriod = std::chrono::seconds(1);

    explicit FpsMeter(QObject* parent = nullptr);
    ~FpsMeter() override;

    // Where the next start reads from (tests).
    void use(FpsMeterSources sources);

    [[nodiscard]] bool active() const { return active_; }
    void set_active(bool active);
    [[nodiscard]] QQuickWindow* window() const { return window_; }
    void set_window(QQuickWindow* window);
    [[nodiscard]] bool sampling() const { return timer_.armed(); }

    [[nodiscard]] QString fps_text() const;
    [[nodiscard]] QString draw_time_text() const;
    [[nodiscard]] QString cpu_text() const;
    [[nodiscard]] QString memory_text() const;

signals:
    void activeChanged();
    void windowChanged();

private:
    // Starts or stops to match `active` and the window.
    void sync();
    void start();
    void stop();
    void arm();
    void sample();
    void read_process(framework::Instant now);

    FpsMeterSources sources_;
    bool active_ = false;
    QPointer<QQuickWindow> window_;
    std::unique_ptr<perf::FrameCollector> frames_;
    framework::Timer timer_;
    framework::Instant last_at_{};
    std::optional<std::chrono::nanoseconds> last_cpu_;
    std::optional<double> fps_;
    std::optional<double> draw_ms_;
    std::optional<double> cpu_percent_;
    std::optional<std::uint64_t> memory_bytes_;
};

}  // namespace ui_kit
