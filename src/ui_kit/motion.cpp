/*
 * Computes animated values purely from the instants the caller passes in; nothing here waits or
 * schedules. A transition keeps its ends, start and length, and derives the value on show from
 * them at each call, so a change of target can start from that value. Playbacks and loops keep a
 * start instant and turn the time gone into progress. The reduced-motion flag is shared by them
 * all and makes transitions and new playbacks end at once and loops stand at 0.
 */
#include "ui_kit/motion.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "ui_kit/color_mix.h"

namespace ui_kit::motion {
namespace {

std::optional<Time> g_time;
std::atomic<bool> g_reduced{false};

float blend(const float& from, const float& to, double t) {
    return static_cast<float>(from + (to - from) * t);
}

// The ends are returned as they are, so a finished glide shows exactly its target, without
// rounding from the trip through Oklab. Progress outside 0..1 is held to the nearer end.
QColor blend(const QColor& from, const QColor& to, double t) {
    if (t <= 0.0) return from;
    if (t >= 1.0) return to;
    return mix_oklab(to, from, t);
}

double seconds(Duration d) {
    return std::chrono::duration<double>(d).count();
}

}  // namespace

// Built on first use, so it is ready even for objects with static storage whose default easing
// calls it.
const CubicBezier& linear() {
    static const CubicBezier curve = CubicBezier::create(0, 0, 1, 1).value();
    return curve;
}

const CubicBezier& ease_out() {
    static const CubicBezier curve = CubicBezier::create(0, 0, 0.58F, 1).value();
    return curve;
}

Time time() {
    if (g_time) return *g_time;
    return {&framework::system_clock(), &framework::qt_timers()};
}

void set_time(std::optional<Time> time) {
    g_time = time;
}

bool reduced_motion() {
    return g_reduced.load(std::memory_order_relaxed);
}

void set_reduced_motion(bool reduced) {
    g_reduced.store(reduced, std::memory_order_relaxed);
}

template <typename T>
double Transition<T>::eased(Instant now) const {
    // Checked first so that a zero length counts as finished, even at the start instant, and never
    // reaches the division below.
    if (duration_ <= Duration::zero() || now >= start_ + duration_) return 1.0;
    if (now <= start_) return 0.0;
    return easing_.value_at(seconds(now - start_) / seconds(duration_));
}

template <typename T>
T Transition<T>::value(Instant now) const {
    return blend(from_, to_, eased(now));
}

template <typename T>
bool Transition<T>::running(Instant now) const {
    return started_ && duration_ > Duration::zero() && now < start_ + duration_;
}

template <typename T>
T Transition<T>::aim(const T& target, Duration duration, const CubicBezier& easing, Instant now) {
    // A zero duration_ makes eased() return 1 whatever start_ holds, so the start need not be set
    // here.
    if (!started_ || reduced_motion() || duration <= Duration::zero()) {
        started_ = true;
        from_ = to_ = target;
        duration_ = Duration::zero();
        factor_ = 1.0;
        return target;
    }
    // Lets an owner aim at the same target on each frame without restarting the glide.
    if (target == to_) return value(now);
    double factor = 1.0;
    if (running(now) && target == from_) {
        // Turning back: only as long as the way gone so far.
        const double p = eased(now);
        // With a full first glide of 200 ms, factor_ is 1; turning back at p = 0.3 gives a factor
        // of 0.3, so the way back takes 60 ms.
        factor = std::clamp(1.0 - factor_ + p * factor_, 0.0, 1.0);
    }
    // Must come before the fields below change, since value() still reads the old glide from them.
    from_ = value(now);
    to_ = target;
    start_ = now;
    duration_ =
        std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds(duration) * factor));
    factor_ = factor;
    easing_ = easing;
    return from_;
}

// The member templates are defined only in this source, so another value type needs its own line
// here to link.
template class Transition<float>;
template class Transition<QColor>;

std::array<Keyframe, 4> blink_track(const CubicBezier& blink) {
    // The last keyframe's easing is never used, because no segment starts there.
    return {{{0.0, 1.0, blink}, {0.45, 0.08, linear()}, {0.55, 0.08, blink}, {1.0, 1.0, linear()}}};
}

double track_value(std::span<const Keyframe> track, double progress) {
    if (track.empty()) return 0.0;
    if (progress <= track.front().offset) return track.front().value;
    for (std::size_t i = 0; i + 1 < track.size(); ++i) {
        const Keyframe& a = track[i];
        const Keyframe& b = track[i + 1];
        // Needs offsets in rising order. At progress 0.225 of the blink, the first segment 0..0.45
        // is chosen and its local progress is 0.5; exactly 0.45 already belongs to the next
        // segment.
        if (progress < b.offset) {
            const double span = b.offset - a.offset;
            const double local = span > 0.0 ? (progress - a.offset) / span : 1.0;
            return a.value + (b.value - a.value) * a.easing.value_at(local);
        }
    }
    return track.back().value;
}

Playback::Sample Playback::sample(std::uint64_t trigger, std::span<const Keyframe> track, Duration duration,
                                  Duration delay, Instant now) {
    const double last = track.empty() ? 0.0 : track.back().value;
    if (trigger == 0) return {last, Phase::Idle};
    if (trigger != trigger_) {
        trigger_ = trigger;
        start_ = now;
        // Settled once per trigger: switching reduced motion later does not alter a playback under
        // way. An end of zero also skips the delay, because the finished check comes before the
        // waiting one.
        end_ = reduced_motion() ? Duration::zero() : delay + duration;
    }
    const Duration gone = now - start_;
    if (gone >= end_) return {last, Phase::Finished};
    if (gone < delay) return {track.empty() ? 0.0 : track.front().value, Phase::Waiting};
    const double progress = duration > Duration::zero() ? seconds(gone - delay) / seconds(duration) : 1.0;
    return {track_value(track, progress), Phase::Running};
}

bool Playback::running(Instant now) const {
    // True during the delay as well, so the owner keeps asking for frames until the track starts.
    return trigger_ != 0 && now - start_ < end_;
}

double Loop::progress(Duration period, Instant now) {
    if (!start_) start_ = now;
    if (reduced_motion() || period <= Duration::zero()) return 0.0;
    const double cycles = seconds(now - *start_) / seconds(period);
    // Keeps only the part within the current round: 5 s into a 2 s period is 2.5 rounds, so 0.5.
    return cycles - std::floor(cycles);
}

}  // namespace ui_kit::motion
