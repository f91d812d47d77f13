#pragma once

#include <chrono>
#include <string>

namespace feature_performance {

// Whole seconds as hours:minutes:seconds, two digits at least each; the hours grow past 99 ("100:00:05").
// A negative span reads 00:00:00.
std::string format_uptime(std::chrono::nanoseconds open_for);

}  // namespace feature_performance
