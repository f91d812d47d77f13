#pragma once

#include <chrono>
#include <compare>
#include <cstdint>

namespace mascot_reactions {

// A span or a point of the mascot clock: whole seconds and nanoseconds, so every millisecond count of
// the reactions file converts exactly. Sums saturate instead of wrapping.
struct Duration {
    std::uint64_t secs = 0;
    std::uint32_t nanos = 0;  // below one second

    static constexpr Duration from_millis(std::uint64_t millis) {
        return {millis / 1000, static_cast<std::uint32_t>(millis % 1000) * 1'000'000U};
    }
    // A negative reading counts as zero.
    static Duration from_chrono(std::chrono::nanoseconds span);
    // Saturates at the largest nanosecond count the clock types hold.
    [[nodiscard]] std::chrono::nanoseconds to_chrono() const;
    [[nodiscard]] constexpr bool is_zero() const { return secs == 0 && nanos == 0; }

    friend constexpr auto operator<=>(const Duration&, const Duration&) = default;
};

Duration operator+(Duration a, Duration b);
// a - b, or zero when b is later.
Duration saturating_sub(Duration a, Duration b);

}  // namespace mascot_reactions
