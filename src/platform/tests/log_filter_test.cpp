/*
 * Checks how a directive string decides which log events pass, by building a filter and asking it
 * about a level and a target. The table uses the strict parse, which can fail, while the second
 * test uses the lenient entry point, which always yields a filter and falls back to info.
 */
#include "platform/log_filter.h"

#include <gtest/gtest.h>

namespace platform::log {
namespace {

// The more specific target wins whatever the order, and for equal targets the later directive
// wins: `tavix=debug,tavix=error` blocks Warn. A target covers its children only at a `::`
// boundary, so `tavix::shellx` misses the `tavix::shell` directive and gets the plain `info`.
TEST(LogFilterTest, DirectivesDecideWhichEventsPass) {
    const struct {
        std::string directives;
        Level level;
        std::string target;
        bool passes;
    } cases[] = {
        {"info", Level::Info, "tavix", true},
        {"info", Level::Debug, "tavix", false},
        {"info", Level::Error, "anything::else", true},
        {"WARN", Level::Info, "tavix", false},
        {"trace", Level::Trace, "tavix", true},
        {"off", Level::Error, "tavix", false},
        {"info,tavix::shell=debug", Level::Debug, "tavix::shell", true},
        {"info,tavix::shell=debug", Level::Debug, "tavix::shell::guilds", true},
        {"info,tavix::shell=debug", Level::Debug, "tavix::shellx", false},
        {"info,tavix::shell=debug", Level::Debug, "tavix", false},
        {"debug,tavix::shell=error", Level::Warn, "tavix::shell::guilds", false},
        {"tavix=warn,tavix::shell=trace", Level::Trace, "tavix::shell::guilds", true},
        {"tavix=warn,tavix::shell=trace", Level::Info, "tavix::room", false},
        {"tavix::shell=trace,tavix=warn", Level::Trace, "tavix::shell", true},
        {"tavix=debug,tavix=error", Level::Warn, "tavix", false},
        // Only target directives: other targets log nothing.
        {"tavix=debug", Level::Error, "platform::settings", false},
        {"tavix", Level::Trace, "tavix::x", true},
        {" info , platform::logging=off ", Level::Warn, "platform::logging", false},
        {"info,,", Level::Info, "tavix", true},
        {"platform::settings=OFF,info", Level::Error, "platform::settings", false},
    };
    for (const auto& c : cases) {
        const auto filter = Filter::parse(c.directives);
        // Must be ASSERT, since the next line dereferences the result; a failure ends the test and
        // skips the remaining rows.
        ASSERT_TRUE(filter) << c.directives;
        EXPECT_EQ(filter->allows(c.level, c.target), c.passes)
            << c.directives << " / " << level_text(c.level) << " " << c.target;
    }
}

TEST(LogFilterTest, AMissingOrUnparsableVariableMeansInfo) {
    for (const std::optional<std::string>& value :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>(" "),
          std::optional<std::string>("verbose!"), std::optional<std::string>("tavix=loud"),
          std::optional<std::string>("=info"), std::optional<std::string>("info,tavix shell=debug"),
          std::optional<std::string>("tavix[span]=debug")}) {
        const Filter filter = Filter::from_variable(value);
        EXPECT_TRUE(filter.allows(Level::Info, "tavix")) << value.value_or("<unset>");
        // Together with the check above this fixes the level at exactly info: one step lower must
        // be blocked.
        EXPECT_FALSE(filter.allows(Level::Debug, "tavix")) << value.value_or("<unset>");
    }
    // Guards against a fallback that ignores valid input too.
    EXPECT_TRUE(Filter::from_variable("debug").allows(Level::Debug, "tavix"));
}

}  // namespace
}  // namespace platform::log
