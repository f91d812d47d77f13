/*
 * Measures a window's frame rate and mean draw time and the process's CPU and memory use, and
 * formats them as texts. Measuring runs while the meter is active and has a window; sync() starts
 * or stops it after either changes. frames_ doubles as the sign that it runs: start() fills it,
 * stop() empties it and the timer's callback checks it. Each reading covers the span since
 * last_at_ and then arms the timer for the next.
 */
#include "ui_kit/fps_meter.h"

#include "core_i18n/number_format.h"
#include "perf/cpu.h"
#include "perf/quick/frame_feed.h"
#include "ui_kit/i18n/translations.h"

namespace ui_kit {
namespace {

QString to_qstring(const std::string& text) {
    return QString::fromStdString(text);
}

// The figure with `decimals` digits and its unit; a dash while there is none.
QString with_unit(const std::optional<double>& value, std::uint32_t decimals, const char* unit) {
    const QString figure =
        value ? to_qstring(core_i18n::format_decimal(ui_kit::i18n::language(), *value, decimals))
              : QStringLiteral("—");
    return figure + QLatin1Char(' ') + QLatin1String(unit);
}

}  // namespace

FpsMeter::FpsMeter(QObject* parent) : Entity(parent) {
    use({});
}

FpsMeter::~FpsMeter() = default;

// Fills in just the three functions a caller left empty; the clock and the timers are used as
// given.
void FpsMeter::use(FpsMeterSources sources) {
    sources_ = std::move(sources);
    if (!sources_.cpu_time) sources_.cpu_time = [] { return perf::cpu_time(); };
    if (!sources_.memory_sample) sources_.memory_sample = [] { return perf::memory_sample(); };
    if (!sources_.collect_frames) {
        sources_.collect_frames = [](QQuickWindow& window) { return perf::quick::collect_frames(window); };
    }
}

void FpsMeter::set_active(bool active) {
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    sync();
}

void FpsMeter::set_window(QQuickWindow* window) {
    if (window == window_) return;
    // Frames of the former window are not this window's.
    stop();
    window_ = window;
    emit windowChanged();
    sync();
}

// A running measurement is left alone, because starting again would throw away its frames and its
// last CPU reading.
void FpsMeter::sync() {
    if (active_ && window_) {
        if (!frames_) start();
    } else {
        stop();
    }
}

void FpsMeter::start() {
    frames_ = sources_.collect_frames(*window_);
    const auto now = sources_.clock->now();
    // Without an earlier CPU reading the percentage stays empty until the first sample, while
    // memory shows at once.
    last_cpu_.reset();
    read_process(now);
    fps_.reset();
    draw_ms_.reset();
    last_at_ = now;
    notify();
    arm();
}

// The last figures stay as they are and nobody is notified; the next start() replaces them.
void FpsMeter::stop() {
    timer_.cancel();
    frames_.reset();
}

void FpsMeter::arm() {
    // Armed again after each reading: the figures cover a second plus the reading's own time.
    timer_ = sources_.timers->start(kPeriod, [self = QPointer<FpsMeter>(this)] {
        // The timer may fire after the meter is gone or after stop() has emptied frames_.
        if (!self || !self->frames_) return;
        self->sample();
        self->arm();
    });
}

void FpsMeter::sample() {
    const auto now = sources_.clock->now();
    // A clock that stands still or steps back gives zero, and then there is no rate instead of a
    // division by zero.
    const auto elapsed = now > last_at_ ? now - last_at_ : framework::Instant::duration::zero();
    frames_->collect();
    const auto& drawn = frames_->frames();
    const double seconds = perf::floating_seconds(elapsed);
    fps_ = seconds > 0.0 ? std::optional(static_cast<double>(drawn.size()) / seconds) : std::nullopt;
    // Without frames the rate is 0 but a mean draw time doesn't exist, so it shows a dash.
    if (drawn.empty()) {
        draw_ms_.reset();
    } else {
        std::chrono::nanoseconds total{0};
        // Sums the draw times for the mean: 30 frames taking 90 ms together give 3.0 ms.
        for (const auto& frame : drawn) total += frame.draw_end - frame.draw_start;
        draw_ms_ = perf::floating_seconds(total) * 1000.0 / static_cast<double>(drawn.size());
    }
    // Cleared after counting, so no frame enters two readings.
    frames_->clear();
    // Must come before last_at_ moves on, since the CPU percentage is taken over now - last_at_.
    read_process(now);
    last_at_ = now;
    notify();
}

// A percentage needs two readings in a row. A failed one is stored as empty too, so the reading
// after it has no percentage either.
void FpsMeter::read_process(framework::Instant now) {
    const auto cpu = sources_.cpu_time();
    if (last_cpu_ && cpu) {
        cpu_percent_ = perf::cpu_percent(*last_cpu_, *cpu, now - last_at_);
    } else {
        cpu_percent_.reset();
    }
    last_cpu_ = cpu;
    const auto memory = sources_.memory_sample();
    memory_bytes_ = memory ? std::optional(memory->private_bytes) : std::nullopt;
}

QString FpsMeter::fps_text() const {
    return with_unit(fps_, 0, "fps");
}

QString FpsMeter::draw_time_text() const {
    return with_unit(draw_ms_, 1, "ms");
}

QString FpsMeter::cpu_text() const {
    return to_qstring(core_i18n::format_cpu_percent(ui_kit::i18n::language(), cpu_percent_)) +
           QStringLiteral(" CPU");
}

QString FpsMeter::memory_text() const {
    return to_qstring(core_i18n::format_megabytes(ui_kit::i18n::language(), memory_bytes_));
}

}  // namespace ui_kit
