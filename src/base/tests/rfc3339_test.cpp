/*
 * Checks the writing and reading of RFC 3339 timestamps against fixed moments. Writing takes UTC
 * seconds plus nanoseconds, or a system clock time, and gives an empty string for years that do
 * not fit four digits. Reading gives the UTC moment, the nanoseconds and the offset the text was
 * written with, or an error for text that departs from the strict form.
 */
#include "base/rfc3339.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using std::chrono::sys_seconds;

sys_seconds at(std::int64_t seconds) {
    return sys_seconds{std::chrono::seconds{seconds}};
}

TEST(Rfc3339Test, WritesUtcWithTrimmedNanosecondsAndNothingOutsideFourDigitYears) {
    struct Case {
        const char* name;
        std::int64_t seconds;
        // Counts forward from the second, also before the epoch: -1 second and 500'000'000
        // nanoseconds is 23:59:59.5, half a second before 1970.
        std::uint32_t nanoseconds;
        std::string expected;
    };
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
    // The cast is needed because the clock's own tick may be coarser than a nanosecond. 7000
    // nanoseconds are 7 whole microseconds, so a microsecond clock still holds them exactly.
    const auto time =
        std::chrono::system_clock::time_point{} + std::chrono::seconds{1714566605} +
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds{7000});
    EXPECT_EQ(format_rfc3339(time), "2024-05-01T12:30:05.000007Z");
}

TEST(Rfc3339Test, ReadsOnlyTheStrictFormWithItsOffset) {
    struct Case {
        std::string_view text;
        bool ok;
        // The defaults let refused rows name only their text.
        std::int64_t utc = 0;
        std::uint32_t nanoseconds = 0;
        // In minutes east of UTC: -03:30 is -210, and 09:00:05 there is 12:30:05 UTC, the same
        // moment as the other rows of that day.
        std::int32_t offset = 0;
    };
    const Case cases[] = {
        {"2024-05-01T12:30:05Z", true, 1714566605},
        {"2024-05-01t12:30:05z", true, 1714566605},
        {"2024-05-01T12:30:05.25Z", true, 1714566605, 250'000'000},
        {"2024-05-01T12:30:05.1234567891Z", true, 1714566605, 123'456'789},
        {"2024-05-01T14:30:05+02:00", true, 1714566605, 0, 120},
        {"2024-05-01T09:00:05-03:30", true, 1714566605, 0, -210},
        {"2000-02-29T00:00:00Z", true, 951782400},
        {"2024-05-01", false},
        {"2024-05-01 12:30:05Z", false},
        {"2024-05-01T12:30Z", false},
        {"2024-05-01T12:30:05", false},
        {"2024-05-01T12:30:05.Z", false},
        {"2024-05-01T12:30:05+0200", false},
        {"2024-05-01T12:30:05Z ", false},
        {"2023-02-29T00:00:00Z", false},
        {"2024-13-01T00:00:00Z", false},
        {"2024-05-01T24:00:00Z", false},
        {"2024-05-01T23:59:60Z", false},
        {"24-05-01T12:30:05Z", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_rfc3339(c.text);
        // Ends the test on a mismatch, since the lines below use the value or the error that this
        // check promises.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_FALSE(parsed.error().text.empty());
            continue;
        }
        EXPECT_EQ(*parsed,
                  (OffsetDateTime{sys_seconds{std::chrono::seconds{c.utc}}, c.nanoseconds, c.offset}))
            << c.text;
    }
}

}  // namespace
}  // namespace base
