#include "base/utf8.h"

#include <gtest/gtest.h>

namespace base {
namespace {

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

TEST(Utf8Test, IllFormedSequencesBecomeOneReplacementPerMaximalSubpart) {
    const std::string fffd = "\xEF\xBF\xBD";
    const Utf8Case cases[] = {
        {"ascii", "plain", "plain"},
        {"accented", "ol\xC3\xA1", "ol\xC3\xA1"},
        {"astral", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"lone continuation", "a\x80z", "a" + fffd + "z"},
        {"overlong slash", "\xC0\xAF", fffd + fffd},
        {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"truncated three-byte", "\xE2\x82", fffd},
        {"truncated four-byte then ascii", "\xF0\x9F\x98z", fffd + "z"},
        {"invalid lead", "\xFF\xFE", fffd + fffd},
        {"nul kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.input), c.expected) << c.name;
        EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input))) << c.name;
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
    }
}

}  // namespace
}  // namespace base
