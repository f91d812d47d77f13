/*
 * Table tests for the three text helpers used on crash reports: cutting to a length, masking a
 * pattern and shortening a source path. Each row carries a name that is printed on failure, since
 * the loops would not otherwise tell which row broke. Non-ASCII text is spelled as UTF-8 byte
 * escapes, which keeps the byte counts visible.
 */
#include "platform/crash/text.h"

#include <gtest/gtest.h>

namespace platform::crash {
namespace {

std::string repeat(std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

TEST(TruncateCharsTest, CountsCharactersAndEndsACutTextWithAnEllipsis) {
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::string two_byte = "\xC3\xA9";        // é
    const std::string astral = "\xF0\x9F\x98\x80";  // U+1F600
    struct Case {
        const char* name;
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // In the mixed case, limit 3 cuts four characters to two plus the ellipsis. Limit 0 still
    // gives an ellipsis for a non-empty text, while an empty text stays empty because it is not
    // over the limit.
    const Case cases[] = {
        {"exactly the limit is kept", repeat("a", 32), 32, repeat("a", 32)},
        {"one over is cut", repeat("a", 33), 32, repeat("a", 31) + ellipsis},
        {"two-byte characters count once", repeat(two_byte, 2049), 2048, repeat(two_byte, 2047) + ellipsis},
        {"two-byte text at the limit", repeat(two_byte, 5), 5, repeat(two_byte, 5)},
        {"astral characters count once", repeat(astral, 4), 3, repeat(astral, 2) + ellipsis},
        {"mixed widths", "a" + astral + two_byte + "b", 3, "a" + astral + ellipsis},
        {"limit one", "ab", 1, ellipsis},
        {"limit zero", "ab", 0, ellipsis},
        {"empty text with limit zero", "", 0, ""},
        {"empty text", "", 4, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_chars(c.text, c.limit), c.expected) << c.name;
    // 2047 kept characters of two bytes each and the three-byte ellipsis make 4094 + 3 = 4097
    // bytes, so the limit does not bound the size in bytes.
    EXPECT_EQ(truncate_chars(repeat(two_byte, 2049), 2048).size(), 4097u);
}

TEST(ReplaceIgnoreAsciiCaseTest, FoldsOnlyAsciiLettersAndNeverOverlaps) {
    struct Case {
        const char* name;
        std::string text;
        std::string pattern;
        std::string expected;
    };
    // É (C3 89) and é (C3 A9) differ by 0x20 in their last byte, just as ASCII upper and lower
    // case do, so folding bytes without checking for letters would wrongly match them. A match may
    // also end inside a folder name, as with demo and demo2.
    const Case cases[] = {
        {"case of A-Z ignored", "c:\\users\\demo\\src\\main:3:1", "C:\\Users\\Demo", "~\\src\\main:3:1"},
        {"every occurrence", "/home/Ana and /HOME/ana", "/home/ana", "~ and ~"},
        {"no path boundaries", "C:\\Users\\demo2\\x", "C:\\Users\\demo", "~2\\x"},
        {"non-overlapping from the left", "aaaa", "aa", "~~"},
        {"odd run leaves the tail", "aaa", "aa", "~a"},
        {"text between matches keeps its case", "XabYAB", "ab", "X~Y~"},
        {"non-ASCII letters are not folded", "/home/\xC3\x89lia", "/home/\xC3\xA9lia", "/home/\xC3\x89lia"},
        {"non-ASCII matching exactly", "/home/\xC3\xA9lia/x", "/HOME/\xC3\xA9lia", "~/x"},
        {"backslash is not a slash", "C:/Users/demo", "C:\\Users\\demo", "C:/Users/demo"},
        {"pattern longer than text", "ab", "abc", "ab"},
        {"empty pattern", "abc", "", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(replace_ignore_ascii_case(c.text, c.pattern), c.expected) << c.name;
}

TEST(SourceTreePathTest, KeepsThePathFromTheSourceTreeOnAndNoFolderOfTheMachine) {
    // The last src folder decides, so a checkout below another folder named src still gives the
    // inner path. A name such as mysrc does not count, because src must be a whole path component.
    const struct {
        const char* name;
        std::string_view compiled;
        std::string_view expected;
    } cases[] = {
        {"absolute", "/home/ana/tavix/src/base/fatal.cpp", "src/base/fatal.cpp"},
        {"relative to the build folder", "../src/app/shell/shell_links.cpp", "src/app/shell/shell_links.cpp"},
        {"relative to a build folder beside the checkout", "../tavix/src/platform/crash/stack_trace.cpp",
         "src/platform/crash/stack_trace.cpp"},
        {"the build folder joined to a path from it", "/home/ana/tavix/build/../src/base/fatal.cpp",
         "src/base/fatal.cpp"},
        {"relative to the source tree", "src/core_guilds/storefront/read.cpp",
         "src/core_guilds/storefront/read.cpp"},
        {"a checkout inside a folder named src", "/home/ana/src/tavix/src/base/fatal.cpp",
         "src/base/fatal.cpp"},
        {"a folder whose name ends in src", "/home/ana/mysrc/x.cpp", "x.cpp"},
        {"outside the source tree", "/home/ana/tavix/build/generated/x.cpp", "x.cpp"},
        {"a file name alone", "x.cpp", "x.cpp"},
    };
    for (const auto& c : cases) EXPECT_EQ(source_tree_path(c.compiled), c.expected) << c.name;
}

}  // namespace
}  // namespace platform::crash
