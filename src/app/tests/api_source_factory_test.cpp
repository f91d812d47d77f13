/*
 * Runs api_refresh_timing over a table of API configurations and poll texts, and checks both
 * resulting intervals and whether a warning was logged.
 */
#include <gtest/gtest.h>

#include "app/api_source_factory.h"
#include "platform/log_capture.h"

namespace app {
namespace {

using namespace std::chrono_literals;
using platform::log::Level;

TEST(ApiSourceFactoryTest, OnlyATestWorldOnThisComputerIsReadAtThePaceTheEnvironmentAsks) {
    const feature_account::ApiConfig world{"http://127.0.0.1:4000", "http://localhost:4000/v1/storefront",
                                           "tavix"};
    const feature_account::ApiConfig remote{"https://id.example.com", "https://api.example.com/v1/storefront",
                                            "tavix"};
    // Each row refers to one of the two configurations above rather than copying it. An unset
    // value gives the 10 s pace silently, while a value that is present but refused, even an empty
    // one, gives the same pace with a warning. The last row is one millisecond past the hour of
    // 3600000.
    const struct {
        const char* name;
        const feature_account::ApiConfig& config;
        std::optional<std::string_view> poll_ms;
        std::chrono::milliseconds pace;
        bool warned;
    } cases[] = {
        {"unset", world, std::nullopt, 10s, false},
        {"a test world", world, "250", 250ms, false},
        {"a real API", remote, "250", 10s, true},
        {"zero", world, "0", 10s, true},
        {"not a number", world, "fast", 10s, true},
        {"negative", world, "-5", 10s, true},
        {"empty", world, "", 10s, true},
        {"over an hour", world, "3600001", 10s, true},
    };
    for (const auto& c : cases) {
        // A new capture for each row, so a warning from one case is not counted in the next.
        const platform::log::Capture log;
        const auto timing = api_refresh_timing(c.config, c.poll_ms);
        EXPECT_EQ(timing.interval, c.pace) << c.name;
        EXPECT_EQ(timing.message_poll, c.pace) << c.name;
        bool warned = false;
        for (const auto& event : log.events()) warned |= event.level == Level::Warn;
        EXPECT_EQ(warned, c.warned) << c.name;
    }
}

}  // namespace
}  // namespace app
