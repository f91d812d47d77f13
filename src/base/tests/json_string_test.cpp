/*
 * Checks that append_json_string puts quotes around a text and escapes quotes, backslashes and
 * control characters below U+0020, while DEL, UTF-8 bytes and the slash pass through.
 */
#include "base/json_string.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(JsonStringTest, EscapesQuotesBackslashesAndControlsOnly) {
    const struct {
        // A std::string, since one row contains a NUL and needs its explicit length.
        std::string text;
        std::string expected;
    } cases[] = {
        {"plain", "\"plain\""},
        {"q\"\\", "\"q\\\"\\\\\""},
        {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
        {std::string("\x01\x1f\0", 3), "\"\\u0001\\u001f\\u0000\""},
        {"\x7f\xC3\xA7/", "\"\x7f\xC3\xA7/\""},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_string(out, c.text);
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

}  // namespace
}  // namespace base
