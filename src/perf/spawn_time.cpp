/*
 * Measures the milliseconds from the process's spawn to a monotonic instant. The spawn moment is
 * wall-clock time, so the longer overload moves `at` onto the wall clock by subtracting its age
 * from the wall reading; the shorter one just gathers the variable and both clocks for it.
 */
#include "perf/spawn_time.h"

#include <cstdlib>

namespace perf {
namespace {

__extension__ using U128 = unsigned __int128;

// An optional "+", then one or more ASCII digits and nothing else, within 128 bits.
std::optional<U128> parse_u128(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    constexpr U128 kMax = ~U128{0};
    U128 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto digit = static_cast<unsigned>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

U128 nanoseconds_since_epoch(std::chrono::system_clock::time_point time) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return ns > 0 ? static_cast<U128>(ns) : 0;
}

}  // namespace

std::optional<double> since_spawn_ms(std::chrono::steady_clock::time_point at) {
    const char* value = std::getenv(kSpawnedAtVariable);
    // The two clocks are read back to back, since any gap between them goes straight into the
    // result.
    const auto now = std::chrono::steady_clock::now();
    const auto wall_now = std::chrono::system_clock::now();
    return since_spawn_ms(value != nullptr ? std::optional<std::string_view>(value) : std::nullopt, at, now,
                          wall_now);
}

std::optional<double> since_spawn_ms(std::optional<std::string_view> spawned_at_ns,
                                     std::chrono::steady_clock::time_point at,
                                     std::chrono::steady_clock::time_point now,
                                     std::chrono::system_clock::time_point wall_now) {
    if (!spawned_at_ns) return std::nullopt;
    const auto spawned = parse_u128(*spawned_at_ns);
    if (!spawned) return std::nullopt;
    // An `at` later than `now` counts as age 0.
    const auto age_ns = now > at ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - at).count() : 0;
    const auto age = static_cast<U128>(age_ns);
    const auto wall = nanoseconds_since_epoch(wall_now);
    if (wall < age) return std::nullopt;
    // With wall 5,000,000,000, age 1,000,000,000 and spawn 3,500,000,000, `at` falls on
    // 4,000,000,000 and the result is 500 ms. The comparisons around this keep the unsigned
    // subtractions from wrapping.
    const U128 at_wall = wall - age;
    if (at_wall < *spawned) return std::nullopt;
    return static_cast<double>(at_wall - *spawned) / 1'000'000.0;
}

}  // namespace perf
