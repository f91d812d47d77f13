/*
 * Checks the summary figures computed from a list of samples: count, mean, percentiles and
 * maximum. A table covers ordinary lists, and separate tests cover the caller's list staying
 * unsorted and the place NaN takes in the order.
 */
#include "perf/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

namespace perf {
namespace {

std::vector<double> one_to(int n) {
    std::vector<double> values(static_cast<std::size_t>(n));
    std::iota(values.begin(), values.end(), 1.0);
    return values;
}

TEST(StatsTest, SummarisesByNearestRank) {
    struct Case {
        const char* name;
        std::vector<double> samples;
        Stats expected;
    };
    // The expected figures are count, mean, p50, p95, p99 and max. Nearest rank takes the sample
    // at position ceil(p * n) of the sorted list: for the eight values 1 1 2 3 4 5 6 9, p50 is the
    // 4th, 3, and p95 is the 8th, 9, as 7.6 rounds up.
    const std::vector<Case> cases{
        {"none", {}, {0, 0, 0, 0, 0, 0}},
        {"one", {7.5}, {1, 7.5, 7.5, 7.5, 7.5, 7.5}},
        {"two in order", {10, 20}, {2, 15, 10, 20, 20, 20}},
        {"two reversed", {20, 10}, {2, 15, 10, 20, 20, 20}},
        {"four", {1, 2, 3, 4}, {4, 2.5, 2, 4, 4, 4}},
        {"twenty", one_to(20), {20, 10.5, 10, 19, 20, 20}},
        {"a hundred", one_to(100), {100, 50.5, 50, 95, 99, 100}},
        {"out of order", {3, 1, 4, 1, 5, 9, 2, 6}, {8, 3.875, 3, 9, 9, 9}},
        {"negative zero before zero", {0.0, -0.0}, {2, 0, -0.0, 0.0, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        const auto stats = Stats::from_samples(c.samples);
        EXPECT_EQ(stats, c.expected) << c.name;
        // -0.0 == 0.0 holds, so the comparison above cannot tell which zero was sorted first; the
        // sign bit can.
        EXPECT_EQ(std::signbit(stats.p50), std::signbit(c.expected.p50)) << c.name;
    }
}

TEST(StatsTest, LeavesTheCallersListInItsOrder) {
    const std::vector<double> samples{5, 3, 9, 1};
    const auto copy = samples;
    const auto stats = Stats::from_samples(samples);
    EXPECT_EQ(samples, copy);
    EXPECT_EQ(stats.max, 9);
}

TEST(StatsTest, APositiveNanSortsLastAndANegativeOneFirst) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto stats = Stats::from_samples(std::vector<double>{nan, 2, inf, -inf, 1});
    EXPECT_EQ(stats.count, 5u);
    EXPECT_TRUE(std::isnan(stats.max));
    EXPECT_TRUE(std::isnan(stats.mean));
    EXPECT_EQ(stats.p50, 2);  // -inf, 1, 2, inf, NaN
    EXPECT_TRUE(std::isnan(stats.p95));

    // Sorted as -NaN, -inf, 1, so the maximum stays a number. With two samples p50 is the first,
    // which is the NaN.
    const auto negative = Stats::from_samples(std::vector<double>{1, -nan, -inf});
    EXPECT_EQ(negative.max, 1);
    EXPECT_TRUE(std::isnan(Stats::from_samples(std::vector<double>{-nan, -inf}).p50));
}

}  // namespace
}  // namespace perf
