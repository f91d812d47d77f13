#pragma once

#include <chrono>
#include <optional>

namespace perf {

// The CPU time this process has used so far, every thread, kernel and user together; none when the system
// cannot say.
std::optional<std::chrono::nanoseconds> cpu_time();

// CPU use between two cpu_time readings taken `wall` apart, in percent of one core (two busy cores give
// 200). A zero wall gives 0; a reading that went backwards counts as no use.
double cpu_percent(std::chrono::nanoseconds before, std::chrono::nanoseconds after,
                   std::chrono::nanoseconds wall);

// Whole seconds plus the nanoseconds beyond them / 1e9.
double floating_seconds(std::chrono::nanoseconds duration);

}  // namespace perf
