/*
 * Checks two Unicode helpers on single characters and on UTF-8 text: the alphanumeric test and the
 * upper-case conversion.
 */
#include "base/unicode.h"

#include <gtest/gtest.h>

namespace base {
namespace {

// Numbers are not just decimal digits: letter numbers such as the Roman numeral six and other
// numbers such as one half count too.
TEST(UnicodeTest, AlphanumericIsAlphabeticOrANumber) {
    const struct {
        const char* name;
        char32_t c;
        bool expected;
    } cases[] = {
        {"ASCII letter", U'q', true},
        {"ASCII digit", U'7', true},
        {"accented letter", U'\u00E9', true},
        {"CJK ideograph", U'\u4E2D', true},
        {"Arabic-Indic digit", U'\u0663', true},
        {"Roman numeral (Nl)", U'\u2165', true},
        {"vulgar fraction (No)", U'\u00BD', true},
        {"hash sign", U'#', false},
        {"dash", U'-', false},
        {"underscore", U'_', false},
        {"space", U' ', false},
        {"emoji", U'\U0001F600', false},
        {"replacement character", U'\uFFFD', false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_alphanumeric(c.c), c.expected) << c.name;
}

// The result can have more characters than the input, as with sharp s, so callers cannot map
// character by character. An ill-formed byte comes out as U+FFFD, which turns one byte into three.
TEST(UnicodeTest, UpperCaseUsesTheFullMapping) {
    const struct {
        const char* name;
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"ASCII", "book club 9", "BOOK CLUB 9"},
        {"sharp s becomes two letters", "stra\u00DFe", "STRASSE"},
        {"ligature fi becomes two letters", "\xEF\xAC\x81", "FI"},
        {"accented letter", "\xC3\xA7\xC3\xA3", "\xC3\x87\xC3\x83"},
        {"dotless i is no Turkish special case", "i", "I"},
        {"caseless text kept", "#\xE4\xB8\xAD", "#\xE4\xB8\xAD"},
        {"ill-formed byte", "a\xC3", "A\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(to_upper(c.text), c.expected) << c.name;
}

}  // namespace
}  // namespace base
