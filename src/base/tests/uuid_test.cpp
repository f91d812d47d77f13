/*
 * Checks that parse_uuid brings each accepted spelling to one lower-case hyphenated text and turns
 * down near misses, and that random_uuid yields texts which parse back unchanged and carry the
 * version and variant digits.
 */
#include "base/uuid.h"

#include <gtest/gtest.h>

#include <set>

namespace base {
namespace {

TEST(UuidTest, EveryCommonFormReadsAsLowerCaseGroups) {
    const std::string expected = "67e55044-10b1-426f-9247-bb680e5fe0c8";
    const struct {
        std::string_view text;
        std::optional<std::string> parsed;
    } cases[] = {
        {"67e55044-10b1-426f-9247-bb680e5fe0c8", expected},
        {"67E55044-10B1-426F-9247-BB680E5FE0C8", expected},
        {"67e5504410b1426f9247bb680e5fe0c8", expected},
        {"{67e55044-10b1-426f-9247-bb680e5fe0c8}", expected},
        {"urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8", expected},
        {"", std::nullopt},
        {"hello", std::nullopt},
        {"67e55044-10b1-426f-9247-bb680e5fe0c", std::nullopt},    // a digit short
        {"67e55044-10b1-426f-9247-bb680e5fe0c8a", std::nullopt},  // a digit over
        {"67e55044_10b1_426f_9247_bb680e5fe0c8", std::nullopt},   // wrong separators
        {"67e5504-410b1-426f-9247-bb680e5fe0c8", std::nullopt},   // hyphens misplaced
        {"67e55044-10b1-426f-9247-bb680e5fe0cg", std::nullopt},   // no hex digit
        {"{67e55044-10b1-426f-9247-bb680e5fe0c8", std::nullopt},  // brace unclosed
        {" 67e55044-10b1-426f-9247-bb680e5fe0c8", std::nullopt},  // white space is the caller's
    };
    // The rows share this one line, so the streamed text is what names the failing one.
    for (const auto& c : cases) EXPECT_EQ(parse_uuid(c.text), c.parsed) << c.text;
}

TEST(UuidTest, RandomIdsAreVersionFourAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = random_uuid();
        // Parsing gives back lower-case 8-4-4-4-12 text, so equality proves that the id already
        // has that form. ASSERT ends the test here because the indexing below needs all 36
        // characters.
        ASSERT_EQ(parse_uuid(id), id);
        EXPECT_EQ(id[14], '4');
        // Sixteen digits and three hyphens come before index 19, so this is the first digit of
        // byte 8, whose top two bits are fixed at 10.
        EXPECT_NE(std::string_view("89ab").find(id[19]), std::string_view::npos) << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
}

}  // namespace
}  // namespace base
