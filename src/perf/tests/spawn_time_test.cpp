#include "perf/spawn_time.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace perf {
namespace {

using namespace std::chrono;

// The monotonic clock's `now` is 5 s after `at`; the wall clock then reads 1,000 s after the epoch, so `at`
// happened at 995 s.
constexpr steady_clock::time_point kAt{seconds(100)};
constexpr steady_clock::time_point kNow{seconds(105)};
constexpr system_clock::time_point kWall{seconds(1000)};

TEST(SpawnTimeTest, ReadsTheSpawnInstant) {
    struct Case {
        std::optional<std::string_view> value;
        std::optional<double> expected;
    };
    const Case cases[] = {
        {"994000000000", 1000.0},
        {"+994000000000", 1000.0},
        {"994999999500", 0.0005},
        {"995000000000", 0.0},
        {"0", 995000.0},
        {"995000000001", std::nullopt},  // spawned after `at`
        {"-1", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"12a3", std::nullopt},
        {" 123", std::nullopt},
        {"123 ", std::nullopt},
        {"++1", std::nullopt},
        {"0x10", std::nullopt},
        {"340282366920938463463374607431768211455", std::nullopt},  // 2^128 - 1: parses, lies far later
        {"340282366920938463463374607431768211456", std::nullopt},  // 2^128 overflows
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(since_spawn_ms(c.value, kAt, kNow, kWall), c.expected) << c.value.value_or("(unset)");
    }
}

TEST(SpawnTimeTest, ClockEdges) {
    // `at` in the future counts as now.
    EXPECT_EQ(since_spawn_ms("999000000000", kNow + seconds(3), kNow, kWall), 1000.0);
    // A wall clock before `at` could have happened.
    EXPECT_EQ(since_spawn_ms("0", kAt, kNow, system_clock::time_point{seconds(4)}), std::nullopt);
    // A wall clock before the epoch reads 0.
    EXPECT_EQ(since_spawn_ms("0", kNow, kNow, system_clock::time_point{seconds(-4)}), 0.0);
}

TEST(SpawnTimeTest, ReadsTheVariable) {
    const auto at = steady_clock::now();
    ::unsetenv(kSpawnedAtVariable);
    EXPECT_EQ(since_spawn_ms(at), std::nullopt);
    ::setenv(kSpawnedAtVariable, "+1", 1);
    const auto since = since_spawn_ms(at);
    ::unsetenv(kSpawnedAtVariable);
    ASSERT_TRUE(since);
    EXPECT_GT(*since, 1e12);  // more than thirty years since the epoch's first nanosecond
}

}  // namespace
}  // namespace perf
