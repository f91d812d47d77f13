/*
 * Checks a table of durations against the text format_uptime gives, naming the expected text on a
 * mismatch.
 */
#include "feature_performance/page_formats.h"

#include <gtest/gtest.h>

namespace feature_performance {
namespace {

using namespace std::chrono;

TEST(PageFormatsTest, UptimeInHoursMinutesAndSeconds) {
    struct Case {
        nanoseconds open_for;
        const char* text;
    };
    // 59,999 ms is cut to 59 s rather than rounded up, hours run past 99, and a negative span
    // reads as zero.
    const Case cases[] = {
        {seconds(0), "00:00:00"},    {milliseconds(59'999), "00:00:59"},
        {seconds(3725), "01:02:05"}, {hours(100) + seconds(5), "100:00:05"},
        {seconds(-3), "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_uptime(c.open_for), c.text) << c.text;
}

}  // namespace
}  // namespace feature_performance
