#pragma once

#include <QColor>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "framework/clock.h"
#include "framework/timers.h"
#include "ui_kit/cubic_bezier.h"

// The kit's motion: keyed values that glide to a new target, keyframe playbacks and loops, all on an
// injected clock. The owner samples them when it draws and asks for another frame while one moves.
namespace ui_kit::motion {

using framework::Instant;
using Duration = std::chrono::nanoseconds;

// The preset curves beside the tokens' own.
const CubicBezier& linear();
const CubicBezier& ease_out();  // (0, 0, 0.58, 1)

// Where the kit's time comes from: the machine's clock and the Qt timers unless a test installs its own.
struct Time {
    framework::Clock* clock;
    framework::Timers* timers;
};
Time time();
// Installs `time` until reset with no argument.
void set_time(std::optional<Time> time = std::nullopt);

// The desktop's wish for still interfaces; off until someone says otherwise.
bool reduced_motion();
void set_reduced_motion(bool reduced);

// A value that glides to each new target: the first target is shown at once; a later one starts from
// the value on show; turning back to where a running glide came from takes only the way gone so far.
template <typename T>
class Transition {
public:
    // Aims at `target` (the same target changes nothing) and returns the value at `now`.
    T aim(const T& target, Duration duration, const CubicBezier& easing, Instant now);
    [[nodiscard]] T value(Instant now) const;
    [[nodiscard]] bool running(Instant now) const;
    [[nodiscard]] bool started() const { return started_; }

private:
    [[nodiscard]] double eased(Instant now) const;

    bool started_ = false;
    T from_{};
    T to_{};
    Instant start_{};
    Duration duration_{};
    double factor_ = 1.0;
    CubicBezier easing_ = linear();
};

using FloatTransition = Transition<float>;
using ColorTransition = Transition<QColor>;

struct Keyframe {
    double offset;  // 0..1 of the playback
    double value;
    CubicBezier easing = linear();  // of the segment that starts here
};

// A keyframe track that plays once, from the first sample of each new non-zero trigger number.
class Playback {
public:
    enum class Phase : std::uint8_t { Idle, Waiting, Running, Finished };
    struct Sample {
        double value;
        Phase phase;
    };

    // Trigger 0 is no playback (Idle, the last keyframe's value).
    Sample sample(std::uint64_t trigger, std::span<const Keyframe> track, Duration duration, Duration delay,
                  Instant now);
    [[nodiscard]] bool running(Instant now) const;

private:
    std::uint64_t trigger_ = 0;
    Instant start_{};
    Duration end_{};  // delay + duration
};

// The eyes' blink, an openness from 1 down to 0.08 held from 45 % to 55 % of the time, then open again.
std::array<Keyframe, 4> blink_track(const CubicBezier& blink);

// The value of `track` at `progress` 0..1.
double track_value(std::span<const Keyframe> track, double progress);

// A repeating linear progress 0..1 that keeps its start while it runs.
class Loop {
public:
    // The progress at `now`, starting the loop when it was not running; 0 under reduced motion.
    double progress(Duration period, Instant now);
    void stop() { start_.reset(); }
    [[nodiscard]] bool running() const { return start_.has_value() && !reduced_motion(); }

private:
    std::optional<Instant> start_;
};

// The next frame of an animated item: a one-shot timer at 60 frames a second while something glides,
// at 30 while only a loop runs, none at rest.
class FrameRequest {
public:
    enum class Need : std::uint8_t { Rest, Loop, Glide };
    template <typename F>
    void request(Need need, F on_frame) {
        if (need == Need::Rest) {
            timer_.cancel();
            return;
        }
        if (timer_.armed()) return;
        timer_ = time().timers->start(need == Need::Glide ? kGlide : kLoop, [this, on_frame]() mutable {
            timer_ = framework::Timer();
            on_frame();
        });
    }
    void cancel() { timer_.cancel(); }

    static constexpr Duration kGlide = std::chrono::milliseconds(16);
    static constexpr Duration kLoop = std::chrono::microseconds(33334);

private:
    framework::Timer timer_;
};

}  // namespace ui_kit::motion
