/*
 * Supplies a performance page with memory, processor load, uptime and scroll test texts. While
 * visible, a chain of one-shot timers takes readings, stores them and notifies; the text getters
 * format the stored values on demand in the current language. Processor load needs two readings,
 * so last_reading_ links each sample to the next. The scroll test is only requested here, by an
 * event, and its state and result arrive through setters.
 */
#include "feature_performance/performance_view.h"

#include <QPointer>

#include "core_i18n/number_format.h"
#include "feature_performance/page_formats.h"
#include "perf/cpu.h"
#include "ui_kit/i18n/translations.h"

namespace feature_performance {
namespace {

QString to_qstring(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

PerformanceView::PerformanceView(framework::Instant started, PerformanceServices services, QObject* parent)
    : Entity(parent), services_(std::move(services)), started_at_(started) {
    // Only absent sources get the real ones. The clock and timers have no fallback and are
    // dereferenced later, so the caller must supply them.
    if (!services_.cpu_time) services_.cpu_time = [] { return perf::cpu_time(); };
    if (!services_.memory_sample) services_.memory_sample = [] { return perf::memory_sample(); };
    // The figures carry the language's decimal mark.
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { notify(); });
}

void PerformanceView::set_visible(bool visible) {
    // The armed check makes repeated calls harmless. Sampling before arming fills the memory
    // figures without a second's wait.
    if (visible && !sampler_.armed()) {
        sample();
        arm_sampler();
    } else if (!visible && sampler_.armed()) {
        sampler_.cancel();
        // Keeps the hidden time out of the next load figure. The old percentage stays until the
        // second reading after reopening.
        last_reading_.reset();
    }
}

void PerformanceView::arm_sampler() {
    // Re-armed after each reading, so readings lie a second plus the reading's own time apart.
    sampler_ = services_.timers->start(kSamplePeriod, [self = QPointer<PerformanceView>(this)] {
        if (!self) return;
        self->sample();
        self->arm_sampler();
    });
}

void PerformanceView::sample() {
    const auto now = services_.clock->now();
    const auto cpu = services_.cpu_time();
    if (last_reading_ && cpu) {
        // A clock that stood still or went back gives a zero span, never a negative one.
        const auto wall =
            now > last_reading_->at ? now - last_reading_->at : framework::Instant::duration::zero();
        last_cpu_percent_ = perf::cpu_percent(last_reading_->cpu, *cpu, wall);
    }
    if (cpu) {
        last_reading_ = CpuReading{now, *cpu};
    } else {
        // A failed reading breaks the pair, so the next good one only sets a new starting point.
        last_reading_.reset();
    }
    last_memory_ = services_.memory_sample();
    notify();
}

void PerformanceView::set_scroll_test_running(bool running) {
    if (running == scroll_test_running_) return;
    scroll_test_running_ = running;
    notify();
}

void PerformanceView::set_scroll_result(perf::ScrollMetrics result) {
    scroll_result_ = std::move(result);
    notify();
}

void PerformanceView::runScrollTest() {
    framework::update([this] {
        // The flag isn't set here, so requests keep going out until set_scroll_test_running(true)
        // is called.
        if (!scroll_test_running_) emit_event(PerformanceEvent{});
    });
}

QString PerformanceView::private_memory_text() const {
    return to_qstring(core_i18n::format_megabytes(
        ui_kit::i18n::language(), last_memory_ ? std::optional(last_memory_->private_bytes) : std::nullopt));
}

QString PerformanceView::resident_memory_text() const {
    return to_qstring(core_i18n::format_megabytes(
        ui_kit::i18n::language(), last_memory_ ? std::optional(last_memory_->resident_bytes) : std::nullopt));
}

QString PerformanceView::cpu_text() const {
    return to_qstring(core_i18n::format_cpu_percent(ui_kit::i18n::language(), last_cpu_percent_));
}

QString PerformanceView::uptime_text() const {
    // Computed at the moment of the call, so the shown time moves on only when a notification
    // makes the page ask again.
    return to_qstring(format_uptime(services_.clock->now() - started_at_));
}

QString PerformanceView::scroll_test_description() const {
    return ui_kit::i18n::t_args(
        "performance.scroll_test.description",
        {{"seconds", to_qstring(core_i18n::format_count(ui_kit::i18n::language(), scroll_test_seconds_))}});
}

QString PerformanceView::scroll_test_result_text() const {
    // Until a first result is stored, a separate text stands in for the figures.
    if (!scroll_result_) return ui_kit::i18n::t("performance.scroll_test.empty");
    const auto language = ui_kit::i18n::language();
    return ui_kit::i18n::t_args(
        "performance.scroll_test.result",
        {{"fps", to_qstring(core_i18n::format_decimal(language, scroll_result_->fps, 0))},
         {"draw_p95", to_qstring(core_i18n::format_decimal(language, scroll_result_->draw_ms.p95, 2))},
         {"interval_p95",
          to_qstring(core_i18n::format_decimal(language, scroll_result_->present_interval_ms.p95, 2))}});
}

}  // namespace feature_performance
