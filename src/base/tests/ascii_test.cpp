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
    EXPECT_FALSE(equals_ignoring_ascii_case("\xC3\x89", "\xC3\xA9"));
    EXPECT_FALSE(equals_ignoring_ascii_case("[", "{"));  // a fold by the 0x20 bit would match these
}

}  // namespace
}  // namespace base
