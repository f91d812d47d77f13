#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.h"

namespace base {

// A UTC moment as RFC 3339 text, "2024-05-01T12:30:05.25Z": the fraction shows the
// nanoseconds with trailing zeros trimmed and is left out when zero. Moments outside
// the years 0 to 9999 have no such text and give the empty text.
std::string format_rfc3339(std::chrono::sys_seconds seconds, std::uint32_t nanoseconds);
std::string format_rfc3339(std::chrono::system_clock::time_point time);

// A moment read from RFC 3339 text, with the offset it was written in.
struct OffsetDateTime {
    std::chrono::sys_seconds utc;  // the whole second in UTC
    std::uint32_t nanoseconds = 0;
    std::int32_t offset_minutes = 0;  // east of UTC

    friend bool operator==(const OffsetDateTime&, const OffsetDateTime&) = default;
};

// Exactly "YYYY-MM-DDTHH:MM:SS", an optional fraction of any length (nanoseconds kept), then "Z" or
// "+HH:MM"/"-HH:MM"; "t" and "z" as the RFC allows. Dates must exist; a leap second (":60") is refused.
Result<OffsetDateTime> parse_rfc3339(std::string_view text);

}  // namespace base
