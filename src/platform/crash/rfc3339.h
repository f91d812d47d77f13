#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform::crash {

// A UTC moment as RFC 3339 text, "2024-05-01T12:30:05.25Z": the fraction shows the
// nanoseconds with trailing zeros trimmed and is left out when zero. Moments outside
// the years 0 to 9999 have no such text and give the empty text.
std::string format_rfc3339(std::chrono::sys_seconds seconds, std::uint32_t nanoseconds);
std::string format_rfc3339(std::chrono::system_clock::time_point time);

}  // namespace platform::crash
