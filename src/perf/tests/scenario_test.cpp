/*
 * Checks that scenarios and their texts map to each other in both directions, and that near misses
 * are refused.
 */
#include "perf/scenario.h"

#include <gtest/gtest.h>

namespace perf {
namespace {

TEST(ScenarioTest, EachTextReadsBackAsItsScenario) {
    for (const Scenario scenario : {Scenario::Startup, Scenario::Idle, Scenario::Scroll}) {
        EXPECT_EQ(scenario_from_text(scenario_text(scenario)), scenario) << scenario_text(scenario);
    }
    // The round trip alone would still pass if both directions were renamed together, so the
    // literal texts are pinned too.
    EXPECT_EQ(scenario_text(Scenario::Startup), "startup");
    EXPECT_EQ(scenario_text(Scenario::Idle), "idle");
    EXPECT_EQ(scenario_text(Scenario::Scroll), "scroll");
}

TEST(ScenarioTest, OtherTextsAreNoScenario) {
    for (const std::string_view text : {"Idle", "IDLE", "", " idle", "idle ", "start"}) {
        EXPECT_FALSE(scenario_from_text(text)) << text;
    }
}

}  // namespace
}  // namespace perf
