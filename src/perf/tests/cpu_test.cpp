/*
 * Checks the CPU percentage arithmetic on fixed readings, the process's own CPU clock on real
 * work, and the conversion to floating seconds.
 */
#include "perf/cpu.h"

#include <gtest/gtest.h>

namespace perf {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(CpuTest, PercentOfOneCore) {
    struct Case {
        const char* name;
        nanoseconds before;
        nanoseconds after;
        nanoseconds wall;
        double expected;
    };
    // 100 percent means one core kept busy, so one second of CPU time within half a second of wall
    // time gives 200. No elapsed time and a shrinking reading both give 0.
    const Case cases[] = {
        {"zero wall", seconds(1), seconds(3), nanoseconds(0), 0.0},
        {"a reading that went backwards", seconds(3), seconds(1), seconds(1), 0.0},
        {"no use", seconds(2), seconds(2), seconds(1), 0.0},
        {"a quarter", milliseconds(1000), milliseconds(1250), seconds(1), 25.0},
        {"two cores over half a second", seconds(1), seconds(2), milliseconds(500), 200.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(cpu_percent(c.before, c.after, c.wall), c.expected) << c.name;
}

TEST(CpuTest, TheProcessTimeGrowsWithWork) {
    const auto before = cpu_time();
    ASSERT_TRUE(before);
    // Volatile keeps the compiler from removing the loop, which would leave no work to measure.
    volatile double sink = 0;
    for (int i = 0; i < 2'000'000; ++i) sink = sink + i * 0.5;
    const auto after = cpu_time();
    ASSERT_TRUE(after);
    EXPECT_GT(*after, *before);
}

TEST(CpuTest, FloatingSecondsAddsTheNanosecondsToTheWholeSeconds) {
    EXPECT_EQ(floating_seconds(seconds(3) + nanoseconds(500'000'000)), 3.5);
    EXPECT_EQ(floating_seconds(nanoseconds(1)), 1e-9);
    EXPECT_EQ(floating_seconds(seconds(0)), 0.0);
}

}  // namespace
}  // namespace perf
