/*
 * Checks which source a launch gets and whether the launch counts as automated, one table row per
 * launch. The rows fix the precedence: an empty example beats items and the API, items or a
 * benchmark beat the API, and an unattended launch gets the plain example even with the API
 * configured.
 */
#include "app/shell/source_choice.h"

#include <gtest/gtest.h>

namespace app::shell {
namespace {

using Kind = SourceChoice::Kind;

struct Case {
    const char* what;
    bool api;
    std::optional<std::uint64_t> items;
    bool bench;
    bool unattended;
    bool empty;
    bool room_script;
    // Kind, number of messages, and whether the room stays still. A benchmark without items gets
    // 10000 messages, while one with items 7 keeps its 7.
    SourceChoice expected;
};

TEST(SourceChoice, FollowsTheLaunch) {
    const Case cases[] = {
        {"api configured", true, {}, false, false, false, true, {Kind::SignedOutSwappable, 0, false}},
        {"api with items", true, 50, false, false, false, true, {Kind::ExampleWithMessages, 50, false}},
        {"api with bench", true, {}, true, false, false, true, {Kind::ExampleWithMessages, 10000, true}},
        {"bench with items", false, 7, true, false, false, true, {Kind::ExampleWithMessages, 7, true}},
        {"no api", false, {}, false, false, false, true, {Kind::Example, 0, false}},
        {"no api, no script", false, {}, false, false, false, false, {Kind::Example, 0, true}},
        {"unattended keeps the room still", true, {}, false, true, false, true, {Kind::Example, 0, true}},
        {"empty example wins over items", true, 3, false, false, true, true, {Kind::EmptyExample, 0, false}},
    };
    for (const auto& c : cases) {
        ShellStart start;
        if (c.api) start.api_config = feature_account::ApiConfig{"https://id.example", "api", "client"};
        start.options.items = c.items;
        if (c.bench) start.options.bench = perf::Scenario::Startup;
        start.unattended = c.unattended;
        start.empty_example = c.empty;
        start.room_script = c.room_script;
        EXPECT_EQ(choose_source(start), c.expected) << c.what;
        // Only a benchmark or an unattended launch is automated; a disabled room script stills the
        // room without counting as one.
        EXPECT_EQ(is_automated(start), c.bench || c.unattended) << c.what;
    }
}

}  // namespace
}  // namespace app::shell
