#include "feature_performance/page_formats.h"

#include <gtest/gtest.h>

namespace feature_performance {
namespace {

using core_i18n::Language;
using namespace std::chrono;

TEST(PageFormatsTest, MemoryInMegabytesWithTheLanguagesDecimalMark) {
    struct Case {
        std::optional<std::uint64_t> bytes;
        const char* english;
        const char* portuguese;
    };
    const Case cases[] = {
        {1'572'864, "1.5 MB", "1,5 MB"}, {1536ull * 1048576, "1536.0 MB", "1536,0 MB"},
        {0, "0.0 MB", "0,0 MB"},         {1'100'000, "1.0 MB", "1,0 MB"},
        {std::nullopt, "—", "—"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_megabytes(Language(Language::EnUs), c.bytes), c.english);
        EXPECT_EQ(format_megabytes(Language(Language::PtBr), c.bytes), c.portuguese);
    }
}

TEST(PageFormatsTest, CpuWithOneDecimalAndNoSpace) {
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), 12.34), "12.3%");
    EXPECT_EQ(format_cpu_percent(Language(Language::PtBr), 12.34), "12,3%");
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), 200.0), "200.0%");
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), std::nullopt), "—");
}

TEST(PageFormatsTest, UptimeInHoursMinutesAndSeconds) {
    struct Case {
        nanoseconds open_for;
        const char* text;
    };
    const Case cases[] = {
        {seconds(0), "00:00:00"},    {milliseconds(59'999), "00:00:59"},
        {seconds(3725), "01:02:05"}, {hours(100) + seconds(5), "100:00:05"},
        {seconds(-3), "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_uptime(c.open_for), c.text) << c.text;
}

}  // namespace
}  // namespace feature_performance
