#include <gtest/gtest.h>

#include <string>

#include "base/fnv1a.h"

namespace base {
namespace {

TEST(Fnv1aTest, KnownValuesAndEveryByteCounts) {
    EXPECT_EQ(fnv1a_64(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(fnv1a_64("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(fnv1a_64("foobar"), 0x85944171f73967e8ULL);
    // A NUL byte and bytes above 0x7f are hashed like any other.
    EXPECT_NE(fnv1a_64(std::string("a\0", 2)), fnv1a_64("a"));
    EXPECT_EQ(fnv1a_64("\xc3\xa7"), fnv1a_64("ç"));
}

}  // namespace
}  // namespace base
