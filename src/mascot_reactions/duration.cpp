/*
 * Converts mascot times to and from std::chrono and adds and subtracts them, clamping at the ends
 * of the range instead of wrapping. Results keep `nanos` below one second as long as the inputs
 * do, and the member-by-member comparison relies on that.
 */
#include "mascot_reactions/duration.h"

#include <limits>

namespace mascot_reactions {
namespace {

constexpr std::uint32_t kNanosPerSecond = 1'000'000'000U;
constexpr Duration kLongest{std::numeric_limits<std::uint64_t>::max(), kNanosPerSecond - 1};

}  // namespace

Duration Duration::from_chrono(std::chrono::nanoseconds span) {
    if (span.count() <= 0) return {};
    const auto count = static_cast<std::uint64_t>(span.count());
    return {count / kNanosPerSecond, static_cast<std::uint32_t>(count % kNanosPerSecond)};
}

std::chrono::nanoseconds Duration::to_chrono() const {
    constexpr auto kMax = std::numeric_limits<std::chrono::nanoseconds::rep>::max();
    constexpr auto kMaxSecs = static_cast<std::uint64_t>(kMax / kNanosPerSecond);
    // The largest count isn't a whole number of seconds, so two checks are needed: this one keeps
    // the multiplication in range, the next one the addition of the nanoseconds.
    if (secs > kMaxSecs) return std::chrono::nanoseconds(kMax);
    const auto whole = static_cast<std::int64_t>(secs) * kNanosPerSecond;
    if (kMax - whole < static_cast<std::int64_t>(nanos)) return std::chrono::nanoseconds(kMax);
    return std::chrono::nanoseconds(whole + nanos);
}

Duration operator+(Duration a, Duration b) {
    std::uint64_t secs = 0;
    if (__builtin_add_overflow(a.secs, b.secs, &secs)) return kLongest;
    // Can't wrap: two values below 1'000'000'000 add up to less than 2'000'000'000, which fits in
    // 32 bits.
    std::uint32_t nanos = a.nanos + b.nanos;
    if (nanos >= kNanosPerSecond) {
        nanos -= kNanosPerSecond;
        if (secs == std::numeric_limits<std::uint64_t>::max()) return kLongest;
        ++secs;
    }
    return {secs, nanos};
}

Duration saturating_sub(Duration a, Duration b) {
    if (a <= b) return {};
    if (a.nanos >= b.nanos) return {a.secs - b.secs, a.nanos - b.nanos};
    // Borrows a second: 3 s 200 ns minus 1 s 500 ns gives 1 s 999'999'700 ns. As a > b with fewer
    // nanos, a.secs is at least one larger, so the seconds can't wrap.
    return {a.secs - b.secs - 1, a.nanos + kNanosPerSecond - b.nanos};
}

}  // namespace mascot_reactions
