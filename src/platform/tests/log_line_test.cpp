/*
 * Pins down the text of a log line, from the timestamp to the final newline, and how untrusted
 * text is escaped inside it. Both tests build events through the same helper, which fixes time,
 * level and target, so that only the message and fields vary between cases.
 */
#include "platform/log_line.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace platform::log {
namespace {

using namespace std::chrono;

// The calendar date has to become sys_days first, because hours and smaller units can be added to
// a time point but not to a year/month/day value.
sys_time<microseconds> at(int y, unsigned m, unsigned d, int h, int min, int s, int us) {
    return sys_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min} + seconds{s} + microseconds{us};
}

Event event_with(std::vector<Field> fields, std::string message = "m") {
    return Event{.time = at(2025, 1, 31, 12, 34, 56, 123456),
                 .level = Level::Warn,
                 .target = "platform::settings",
                 .message = std::move(message),
                 .fields = std::move(fields)};
}

TEST(LogLineTest, ALineHoldsTimeLevelTargetMessageAndFields) {
    const Event event = event_with({{"path", std::filesystem::path("/x/settings.json")}, {"count", 3}},
                                   "settings file is invalid; using defaults");
    EXPECT_EQ(
        format_line(event),
        "2025-01-31T12:34:56.123456Z  WARN platform::settings: settings file is invalid; using defaults "
        "path=/x/settings.json count=3\n");
    const struct {
        Level level;
        std::string_view padded;
    } levels[] = {{Level::Trace, " TRACE "},
                  {Level::Debug, " DEBUG "},
                  {Level::Info, "  INFO "},
                  {Level::Warn, "  WARN "},
                  {Level::Error, " ERROR "}};
    for (const auto& c : levels) {
        Event e = event_with({});
        e.level = c.level;
        // The timestamp takes 27 characters, so the slice starts at the space after it. Levels are
        // right-aligned to five characters, which gives INFO and WARN a second leading space.
        EXPECT_EQ(format_line(e).substr(27, c.padded.size()), c.padded);
    }
    EXPECT_EQ(format_time(at(1999, 12, 31, 23, 59, 59, 999999)), "1999-12-31T23:59:59.999999Z");
    // Microseconds are zero-padded to six digits: 7 becomes 000007, which keeps the timestamp
    // width constant.
    EXPECT_EQ(format_time(at(2025, 3, 1, 0, 0, 0, 7)), "2025-03-01T00:00:00.000007Z");
}

TEST(LogLineTest, OutsideTextCannotForgeALine) {
    const struct {
        Field field;
        std::string written;
    } cases[] = {
        {{"url", "tavix://home"}, "url=tavix://home"},
        {{"url", "a\n2025-01-31T00:00:00.000000Z  INFO tavix: forged"},
         "url=\"a\\n2025-01-31T00:00:00.000000Z  INFO tavix: forged\""},
        {{"error", "two words"}, "error=\"two words\""},
        {{"error", ""}, "error=\"\""},
        {{"error", "say \"hi\" \\o/"}, "error=\"say \\\"hi\\\" \\\\o/\""},
        {{"error", "x=1 y=2"}, "error=\"x=1 y=2\""},
        {{"error", "cr\rtab\tbell\x07"}, "error=\"cr\\rtab\\tbell\\u{7}\""},
        {{"error", "del\x7f"}, "error=\"del\\u{7f}\""},
        {{"error", "c1\xc2\x85 ls\xe2\x80\xa8"}, "error=\"c1\\u{85} ls\\u{2028}\""},
        {{"name", "José"}, "name=\"José\""},
        {{"bytes", "bad\xff"}, "bytes=\"bad\xEF\xBF\xBD\""},
        {{"urls", std::vector<std::string>{"tavix://a", "x\ny"}}, "urls=[\"tavix://a\", \"x\\ny\"]"},
        {{"urls", std::vector<std::string>{}}, "urls=[]"},
        {{"ok", true}, "ok=true"},
        {{"ratio", 0.5}, "ratio=0.5"},
        {{"read", std::size_t{12}}, "read=12"},
        {{"error", base::Error("opening the log file", base::Error("No space left on device"))},
         "error=\"opening the log file: No space left on device\""},
    };
    for (const auto& c : cases) {
        const std::string line = format_line(event_with({c.field}));
        // The only newline allowed is the terminator; a second one would let a field value start a
        // line of its own.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.back(), '\n');
        // The leading space and closing newline make the match cover the entire field, so extra
        // text on either side fails.
        EXPECT_TRUE(line.ends_with(" " + c.written + "\n")) << line;
    }
    // Messages and targets carry outside text too ("native crashes will not be reported: {error}").
    const std::string line = format_line(event_with({}, "failed: a\r\nERROR forged"));
    // Messages are escaped like fields but get no surrounding quotes.
    EXPECT_TRUE(line.ends_with("platform::settings: failed: a\\r\\nERROR forged\n")) << line;
}

}  // namespace
}  // namespace platform::log
