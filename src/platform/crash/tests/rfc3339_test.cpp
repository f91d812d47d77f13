/*
 * Checks the formatting of UTC times as RFC 3339 text. One test passes seconds and nanoseconds
 * separately to reach the edges of the calendar, the other passes a system clock time.
 */
#include "platform/crash/rfc3339.h"

#include <gtest/gtest.h>

namespace platform::crash {
namespace {

using std::chrono::sys_seconds;

sys_seconds at(std::int64_t seconds) {
    return sys_seconds{std::chrono::seconds{seconds}};
}

TEST(Rfc3339Test, WritesUtcWithTrimmedNanosecondsAndNothingOutsideFourDigitYears) {
    struct Case {
        const char* name;
        std::int64_t seconds;
        std::uint32_t nanoseconds;
        std::string expected;
    };
    // Trailing zeros of the fraction are dropped but leading ones stay: 250'000'000 gives ".25"
    // and 1 gives ".000000001". Nanoseconds count forward even before the epoch, so -1 s plus half
    // a second is 23:59:59.5. One second past either end of years 0 to 9999 yields an empty text.
    const Case cases[] = {
        {"epoch without fraction", 0, 0, "1970-01-01T00:00:00Z"},
        {"fraction trimmed", 1714566605, 250'000'000, "2024-05-01T12:30:05.25Z"},
        {"one nanosecond", 1714566605, 1, "2024-05-01T12:30:05.000000001Z"},
        {"all nine digits", 1714566605, 123'456'789, "2024-05-01T12:30:05.123456789Z"},
        {"leap day", 951782400, 0, "2000-02-29T00:00:00Z"},
        {"before the epoch", -1, 500'000'000, "1969-12-31T23:59:59.5Z"},
        {"first moment of year 0", -62167219200, 0, "0000-01-01T00:00:00Z"},
        {"last second of year 9999", 253402300799, 999'999'999, "9999-12-31T23:59:59.999999999Z"},
        {"year 10000", 253402300800, 0, ""},
        {"year -1", -62167219201, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(format_rfc3339(at(c.seconds), c.nanoseconds), c.expected) << c.name;
}

TEST(Rfc3339Test, SystemTimeKeepsItsNanoseconds) {
    // 7000 ns is a whole 7 microseconds, so the cast loses nothing on a clock that ticks in
    // microseconds.
    const auto time =
        std::chrono::system_clock::time_point{} + std::chrono::seconds{1714566605} +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds{7000});
    EXPECT_EQ(format_rfc3339(time), "2024-05-01T12:30:05.000007Z");
}

}  // namespace
}  // namespace platform::crash
