#include "framework/globals.h"

#include <gtest/gtest.h>

#include "framework/thread_name.h"

namespace framework {
namespace {

struct Tokens {
    int revision = 0;
};

TEST(GlobalsTest, SetReadAndClear) {
    EXPECT_EQ(try_global<Tokens>(), nullptr);
    set_global(std::make_shared<Tokens>(Tokens{7}));
    EXPECT_EQ(global<Tokens>("no tokens").revision, 7);
    clear_global<Tokens>();
    EXPECT_EQ(try_global<Tokens>(), nullptr);
}

TEST(GlobalsDeathTest, AMissingGlobalEndsWithTheCallersMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(global<Tokens>("the design tokens were never installed"),
                ::testing::ExitedWithCode(base::kPanicExitCode), "the design tokens were never installed");
}

TEST(ThreadNameTest, LongNamesAreCutToFifteenBytesOnACharacterBoundary) {
    EXPECT_EQ(os_thread_name("tavix-sounds"), "tavix-sounds");
    EXPECT_EQ(os_thread_name("instance-activation"), "instance-activa");
    // "ç" is two bytes at offsets 14-15: cutting at 15 would split it.
    EXPECT_EQ(os_thread_name("abcdefghijklmn\xC3\xA7xyz"), "abcdefghijklmn");
    EXPECT_EQ(name_current_thread("guilds-poll-thread-1"), "guilds-poll-thr");
}

}  // namespace
}  // namespace framework
