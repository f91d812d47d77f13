#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "framework/clock.h"
#include "framework/entity.h"
#include "framework/subscription.h"
#include "framework/timers.h"
#include "perf/memory.h"
#include "perf/report.h"

namespace feature_performance {

// The run-scroll-test button was pressed.
struct PerformanceEvent {};

// Where the page's time and readings come from; tests hand in fake time and fixed readings.
struct PerformanceServices {
    framework::Clock* clock = &framework::system_clock();
    framework::Timers* timers = &framework::qt_timers();
    std::function<std::optional<std::chrono::nanoseconds>()> cpu_time;  // perf::cpu_time when unset
    std::function<std::optional<perf::MemorySample>()> memory_sample;   // perf::memory_sample when unset
};

// The previous reading, the base of the next CPU figure.
struct CpuReading {
    framework::Instant at;
    std::chrono::nanoseconds cpu;
};

// The performance page: memory, CPU use over the last second and uptime, sampled once a second while it is
// shown, and the scroll test's button and result. The Shell runs the test and writes its state back.
class PerformanceView final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString privateMemory READ private_memory_text NOTIFY changed)
    Q_PROPERTY(QString residentMemory READ resident_memory_text NOTIFY changed)
    Q_PROPERTY(QString cpu READ cpu_text NOTIFY changed)
    Q_PROPERTY(QString uptime READ uptime_text NOTIFY changed)
    Q_PROPERTY(QString scrollTestDescription READ scroll_test_description NOTIFY changed)
    Q_PROPERTY(QString scrollTestResult READ scroll_test_result_text NOTIFY changed)
    Q_PROPERTY(bool scrollTestRunning READ scroll_test_running NOTIFY changed)
public:
    static constexpr auto kSamplePeriod = std::chrono::seconds(1);

    PerformanceView(framework::Instant started, PerformanceServices services, QObject* parent);

    // Shown: one reading at once, then the sampler. Hidden: the sampler stops and the previous reading is
    // forgotten. The same visibility again changes nothing.
    void set_visible(bool visible);
    // One reading: the CPU use since the previous one, the memory, a redraw.
    void sample();

    void set_scroll_test_running(bool running);
    void set_scroll_result(perf::ScrollMetrics result);

    // The button; ignored while a test runs.
    Q_INVOKABLE void runScrollTest();

    [[nodiscard]] bool sampling() const { return sampler_.armed(); }
    [[nodiscard]] bool scroll_test_running() const { return scroll_test_running_; }
    [[nodiscard]] std::optional<double> last_cpu_percent() const { return last_cpu_percent_; }
    [[nodiscard]] const std::optional<perf::MemorySample>& last_memory() const { return last_memory_; }
    [[nodiscard]] const std::optional<CpuReading>& last_reading() const { return last_reading_; }
    [[nodiscard]] const std::optional<perf::ScrollMetrics>& scroll_result() const { return scroll_result_; }

    [[nodiscard]] QString private_memory_text() const;
    [[nodiscard]] QString resident_memory_text() const;
    [[nodiscard]] QString cpu_text() const;
    [[nodiscard]] QString uptime_text() const;
    [[nodiscard]] QString scroll_test_description() const;
    [[nodiscard]] QString scroll_test_result_text() const;

private:
    void arm_sampler();

    PerformanceServices services_;
    framework::Instant started_at_;
    std::optional<double> last_cpu_percent_;
    std::optional<perf::MemorySample> last_memory_;
    std::optional<perf::ScrollMetrics> scroll_result_;
    std::optional<CpuReading> last_reading_;
    framework::Timer sampler_;
    std::uint32_t scroll_test_seconds_ = 5;
    bool scroll_test_running_ = false;
    framework::Subscriptions subscriptions_;
};

}  // namespace feature_performance
