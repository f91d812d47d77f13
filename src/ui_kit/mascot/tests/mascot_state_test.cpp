/*
 * Checks that each state value survives the trip to its name and back, and that names outside the
 * table give neutral with one warning per distinct name. Each test opens a log capture first,
 * makes its lookups, then counts the captured warnings by message text. Matching is exact:
 * "neutro" is known, while "Neutro" and " neutro" are not.
 */
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "ui_kit/mascot/mascot_state.h"

namespace ui_kit::mascot {
namespace {

constexpr std::string_view kUnknown = "the mascot does not show this state; it shows neutral";

TEST(MascotStateTest, NamesRoundTripWithoutWarnings) {
    platform::log::Capture log;
    for (std::size_t i = 0; i < MascotState::kCount; ++i) {
        const MascotState state = static_cast<MascotState::Value>(i);
        EXPECT_EQ(MascotState::from_name(state.name()), state);
    }
    EXPECT_EQ(MascotState::from_name("neutro").index(), 0u);
    EXPECT_EQ(MascotState::from_name("espia-seta").index(), 10u);
    EXPECT_EQ(MascotState(MascotState::LookHere).catalog_key(), "mascot.state.look_here");
    EXPECT_EQ(MascotState(MascotState::PoweringDown).catalog_key(), "mascot.state.powering_down");
    EXPECT_TRUE(log.with_message(kUnknown).empty());
}

// The set of reported names lives as long as the process, so each case uses names no other test uses.
TEST(MascotStateTest, UnknownNamesAreNeutralAndWarnedOncePerName) {
    platform::log::Capture log;
    const struct {
        std::string name;
        std::size_t warnings;  // after this call, in total
    } cases[] = {
        {"Neutro", 1},     {" neutro", 2}, {"ao vivo", 3},    {"", 4},       {"espia", 5},
        {"empolgacao", 6}, {"espia", 6},   {"empolgacao", 6}, {"Neutro", 6},
    };
    // Order matters, because the counts are running totals: the last three rows repeat names
    // already reported, so the total stays at 6.
    for (const auto& c : cases) {
        EXPECT_EQ(MascotState::from_name(c.name), MascotState::Neutral) << '"' << c.name << '"';
        EXPECT_EQ(log.with_message(kUnknown).size(), c.warnings) << '"' << c.name << '"';
    }
    const auto events = log.with_message(kUnknown);
    ASSERT_EQ(events.size(), 6u);
    EXPECT_EQ(events[0].target, "ui_kit::mascot");
    // Index 4 is the fifth distinct name in the table, espia. The size is asserted first because
    // the next lines index into the fields.
    ASSERT_EQ(events[4].fields.size(), 1u);
    EXPECT_EQ(events[4].fields[0].name, "state");
    EXPECT_EQ(events[4].fields[0].value, "espia");
}

}  // namespace
}  // namespace ui_kit::mascot
