/*
 * Pins down trimming on multi-byte and malformed input, and compares the white space test with the
 * complete list of code points by scanning the whole Unicode range.
 */
#include "base/white_space.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(WhiteSpaceTest, TrimsOnlyUnicodeWhiteSpace) {
    const struct {
        const char* name;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"blanks", "  a b  ", "a b"},
        {"line separator and em quad", "\xE2\x80\xA8x\xE2\x80\x81", "x"},
        {"next line alone", "\xC2\x85", ""},
        {"ideographic space and no-break space", "\xE3\x80\x80x\xC2\xA0", "x"},
        {"accented letter kept", "\xC3\xA9", "\xC3\xA9"},
        {"stray bytes kept", "\xA0x\xC2", "\xA0x\xC2"},
        {"an overlong space is no space", "\xC0\xA0x", "\xC0\xA0x"},
        {"zero-width space is no White_Space", "\xE2\x80\x8Bx", "\xE2\x80\x8Bx"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.expected) << c.name;
}

TEST(WhiteSpaceTest, TheTableIsTheWhiteSpaceProperty) {
    std::u32string spaces;
    // The scan runs upwards, so the collected string comes out sorted and one comparison catches
    // missing and surplus code points alike. Surrogate values are passed too, since the function
    // takes a plain number.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (is_white_space(c)) spaces.push_back(c);
    }
    EXPECT_EQ(spaces,
              U"\t\n\v\f\r \u0085\u00A0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008"
              U"\u2009\u200A\u2028\u2029\u202F\u205F\u3000");
}

}  // namespace
}  // namespace base
