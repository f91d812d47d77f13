/*
 * Checks the UTF-8 helpers on well-formed and broken input: repair and validation, decoding into
 * code points with their byte ranges, and conversion to and from UTF-16. Broken input does not
 * make them fail but yields U+FFFD. How many of these appear depends on the helper: for a
 * character cut short, repair writes one for the whole piece, while decoding gives one for each
 * byte.
 */
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace base {
namespace {

struct Utf8Case {
    const char* name;
    std::string input;
    std::string expected;
};

// A maximal subpart is the longest start of a valid sequence. E2 82 could still become a
// character, so it gets one replacement. ED may only be followed by 80 to 9F, so in ED A0 80 each
// byte stands alone and gets its own.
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
        // Repaired text must pass validation, whatever went in.
        EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input))) << c.name;
        // Text is valid exactly when repair leaves it unchanged, so the expected column serves
        // both functions.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.name;
    }
}

TEST(Utf8Test, DecodingGivesEachCharacterItsBytesAndEachStrayByteOneReplacement) {
    const struct {
        const char* name;
        std::string text;
        // Each entry holds the value, the offset of its first byte and the offset just past its
        // last, so the ranges join without gaps, as in 0 to 3 and 3 to 7.
        std::vector<CodePoint> expected;
    } cases[] = {
        {"ascii and two-byte", "a\xC3\xA9", {{U'a', 0, 1}, {0xE9, 1, 3}}},
        {"three and four bytes", "\xE2\x82\xAC\xF0\x9F\x98\x80", {{0x20AC, 0, 3}, {0x1F600, 3, 7}}},
        {"overlong space", "\xC0\xA0", {{0xFFFD, 0, 1}, {0xFFFD, 1, 2}}},
        {"surrogate", "\xED\xA0\x80", {{0xFFFD, 0, 1}, {0xFFFD, 1, 2}, {0xFFFD, 2, 3}}},
        {"cut short at the end", "x\xE2\x82", {{U'x', 0, 1}, {0xFFFD, 1, 2}, {0xFFFD, 2, 3}}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decode_utf8(c.text), c.expected) << c.name;
    }
    // Each range boundary written and read back.
    for (const char32_t value : {char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800},
                                 char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
        std::string bytes;
        append_utf8(bytes, value);
        // Guards the access to element 0 below.
        ASSERT_EQ(decode_utf8(bytes).size(), 1u) << static_cast<unsigned>(value);
        // The range must cover all bytes written, whose number changes between neighbours in the
        // list: 0x7F takes one byte and 0x80 two.
        EXPECT_EQ(decode_utf8(bytes)[0], (CodePoint{value, 0, bytes.size()})) << static_cast<unsigned>(value);
    }
}

TEST(Utf8Test, Utf16ConvertsBothWaysAndUnpairedSurrogatesBecomeReplacements) {
    const struct {
        const char* name;
        std::u16string units;
        std::string text;
    } both_ways[] = {
        {"ascii", u"main", "main"},
        {"two and three bytes", u"a\u00e9\u20ac", "a\xC3\xA9\xE2\x82\xAC"},
        {"a surrogate pair", u"\U0001F600x", "\xF0\x9F\x98\x80x"},
        {"the last scalar value", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {"empty", u"", ""},
    };
    for (const auto& c : both_ways) {
        EXPECT_EQ(utf16_to_utf8(c.units), c.text) << c.name;
        EXPECT_EQ(utf8_to_utf16(c.text), c.units) << c.name;
    }
    const std::string replacement = "\xEF\xBF\xBD";
    // Checked in one direction only, because a replacement cannot be turned back into the
    // surrogate it stands for. In the last row the first high surrogate is replaced, and the
    // second still pairs with the low one after it.
    const struct {
        const char* name;
        std::u16string units;
        std::string text;
    } unpaired[] = {
        {"a lone high surrogate", {u'a', char16_t{0xD83D}, u'b'}, "a" + replacement + "b"},
        {"a lone low surrogate", {char16_t{0xDE00}}, replacement},
        {"a high surrogate at the end", {u'a', char16_t{0xD83D}}, "a" + replacement},
        {"two high surrogates, then a pair",
         {char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
         replacement + "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : unpaired) EXPECT_EQ(utf16_to_utf8(c.units), c.text) << c.name;
    // From UTF-8, each of the two stray bytes becomes its own replacement unit, just as in
    // decoding.
    EXPECT_EQ(utf8_to_utf16("x\xC0\xA0"), (std::u16string{u'x', char16_t{0xFFFD}, char16_t{0xFFFD}}));
}

}  // namespace
}  // namespace base
