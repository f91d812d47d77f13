/*
 * Checks the number texts in both languages side by side, from grouped counts and fixed-point
 * decimals to memory and CPU readings. The rows sit where a rule changes: at a group boundary, at
 * a rounding tie or near it, and at the limits of the types. Too many decimals ends the process,
 * so that case runs as a death test.
 */
#include "core_i18n/number_format.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/fatal.h"

namespace core_i18n {
namespace {

TEST(NumberFormatTest, CountsAreGroupedByThree) {
    struct Case {
        std::uint64_t count;
        std::string_view pt;
        std::string_view en;
    };
    // 999 and 1000 sit on either side of the first separator. The largest count has 20 digits,
    // which makes a leading group of two and six groups of three.
    const Case cases[] = {
        {0, "0", "0"},
        {7, "7", "7"},
        {999, "999", "999"},
        {1000, "1.000", "1,000"},
        {26490, "26.490", "26,490"},
        {123456, "123.456", "123,456"},
        {1234567, "1.234.567", "1,234,567"},
        {std::numeric_limits<std::uint64_t>::max(), "18.446.744.073.709.551.615",
         "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_count(Language::PtBr, c.count), c.pt) << c.count;
        EXPECT_EQ(format_count(Language::EnUs, c.count), c.en) << c.count;
    }
}

TEST(NumberFormatTest, DecimalsAreFixedPointWithTheLanguagesPoint) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double value;
        std::uint32_t decimals;
        std::string_view pt;
        std::string_view en;
    };
    // Zero decimals drops the point as well, so 29.6 becomes "30". A negative value that rounds to
    // zero keeps its sign: -0.001 gives "-0.00". The whole part is not grouped, even in 26490.5.
    const Case cases[] = {
        {3.14159, 2, "3,14", "3.14"},
        {26490.5, 1, "26490,5", "26490.5"},
        {-2.5, 1, "-2,5", "-2.5"},
        {29.6, 0, "30", "30"},
        {4.26, 1, "4,3", "4.3"},
        {0.0, 2, "0,00", "0.00"},
        {-0.001, 2, "-0,00", "-0.00"},
        {1e21, 0, "1000000000000000000000", "1000000000000000000000"},
        {0.1, 20, "0,10000000000000000555", "0.10000000000000000555"},  // the double's exact value
        {2.675, 2, "2,67", "2.67"},                                     // 2.675 is stored just below
        {std::numeric_limits<double>::quiet_NaN(), 2, "NaN", "NaN"},
        {kInf, 1, "inf", "inf"},
        {-kInf, 1, "-inf", "-inf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_decimal(Language::PtBr, c.value, c.decimals), c.pt) << c.value;
        EXPECT_EQ(format_decimal(Language::EnUs, c.value, c.decimals), c.en) << c.value;
    }
}

TEST(NumberFormatTest, TheWidestValueAtTheMostDecimals) {
    const std::string text =
        format_decimal(Language::EnUs, -std::numeric_limits<double>::max(), kMaxDecimals);
    // One minus sign, the 309 whole digits of the largest double, the point and 65535 decimals:
    // 65846 characters, with nothing cut off.
    EXPECT_EQ(text.size(), 1 + 309 + 1 + kMaxDecimals);
    EXPECT_EQ(text.substr(0, 4), "-179");
}

TEST(NumberFormatDeathTest, TooManyDecimalsEndTheProcess) {
    // With this style the child runs the test program afresh instead of continuing from a bare
    // fork, which matters if other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(format_decimal(Language::PtBr, 1.0, kMaxDecimals + 1),
                ::testing::ExitedWithCode(base::kPanicExitCode), "Formatting argument out of range");
}

TEST(NumberFormatTest, MemoryInMegabytesWithTheLanguagesDecimalMark) {
    struct Case {
        std::optional<std::uint64_t> bytes;
        const char* english;
        const char* portuguese;
    };
    // The divisor is 1048576: 1'572'864 bytes are exactly 1.5, and 1'100'000 are about 1.049,
    // shown as "1.0" where a divisor of one million would give "1.1". Zero is a real reading and
    // differs from none. There is no larger unit, so 1536 MiB stays in MB, without grouping.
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

TEST(NumberFormatTest, CpuWithOneDecimalAndNoSpace) {
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), 12.34), "12.3%");
    EXPECT_EQ(format_cpu_percent(Language(Language::PtBr), 12.34), "12,3%");
    // Values above 100 are shown as they are, not capped.
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), 200.0), "200.0%");
    EXPECT_EQ(format_cpu_percent(Language(Language::EnUs), std::nullopt), "—");
}

}  // namespace
}  // namespace core_i18n
