#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace perf {

// The variable in which the benchmark harness hands over the moment it spawned this process.
inline constexpr const char* kSpawnedAtVariable = "TAVIX_BENCH_SPAWNED_AT_NS";

// Milliseconds from the harness's spawn to the monotonic instant `at`, from kSpawnedAtVariable (nanoseconds
// since the Unix epoch). None when the variable is missing or malformed, or the spawn lies after `at`.
std::optional<double> since_spawn_ms(std::chrono::steady_clock::time_point at);

// The same from a given variable value and clock readings: `now` on the monotonic clock and `wall_now` on
// the system clock, taken together.
std::optional<double> since_spawn_ms(std::optional<std::string_view> spawned_at_ns,
                                     std::chrono::steady_clock::time_point at,
                                     std::chrono::steady_clock::time_point now,
                                     std::chrono::system_clock::time_point wall_now);

}  // namespace perf
