/*
 * Pins down ASCII case folding and trimming: letters beyond A to Z are not folded, and only the
 * blanks the caller names are removed, from both ends or just one.
 */
#include "base/ascii.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(AsciiTest, OnlyAToZFold) {
    EXPECT_EQ(to_ascii_lower("Tavix::Shell INFO @[`{"), "tavix::shell info @[`{");
    // Non-ASCII bytes, upper case or not, stay as they are.
    EXPECT_EQ(to_ascii_lower("\xC3\x89T\xC3\xA9"), "\xC3\x89t\xC3\xA9");
    EXPECT_TRUE(equals_ignoring_ascii_case("INFinity", "infinity"));
    EXPECT_FALSE(equals_ignoring_ascii_case("inf", "infinity"));
    // The two byte pairs are É and é in UTF-8, a case pair outside ASCII.
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));  // a fold by the 0x20 bit would match these
}

TEST(AsciiTest, TrimsOnlyTheNamedBlanksAtTheChosenEnds) {
    struct Case {
        std::string_view text;
        std::string_view blanks;
        std::string_view both, start, end;
    };
    // Trimming stops at the first byte outside the set: in "\v\f 42\f" the space stays under
    // kSpaceTabAndLineEnds because \v stands before it, while kCSpaces takes all three.
    const Case cases[] = {
        {" \tkey = v \r\n", kSpaceTabAndLineEnds, "key = v", "key = v \r\n", " \tkey = v"},
        {"\v\f 42\f", kSpaceTabAndLineEnds, "\v\f 42\f", "\v\f 42\f", "\v\f 42\f"},
        {"\v\f 42\f", kCSpaces, "42", "42\f", "\v\f 42"},
        {"\r[Group]\r", kSpaceAndTab, "\r[Group]\r", "\r[Group]\r", "\r[Group]\r"},
        {" \t \r\n", kSpaceTabAndLineEnds, "", "", ""},
        {"", kCSpaces, "", "", ""},
        // UTF-8 no-break space is no ASCII blank.
        {"\xC2\xA0x ", kCSpaces, "\xC2\xA0x", "\xC2\xA0x ", "\xC2\xA0x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim_ascii(c.text, c.blanks), c.both) << c.text;
        EXPECT_EQ(trim_ascii_start(c.text, c.blanks), c.start) << c.text;
        EXPECT_EQ(trim_ascii_end(c.text, c.blanks), c.end) << c.text;
    }
}

}  // namespace
}  // namespace base
