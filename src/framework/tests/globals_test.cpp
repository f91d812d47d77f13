/*
 * Covers globals, which are set, read and cleared by type, and thread names cut to the length the
 * system keeps. Reading an absent global has to end the process with the reader's message and
 * source place; a death test checks this through a handler that prints both.
 */
#include "framework/globals.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

void handler_writing_place(std::string_view message, const std::source_location& where) {
    // The length is passed explicitly because a string_view need not end in a null byte.
    std::fprintf(stderr, "%.*s at %s:%u\n", static_cast<int>(message.size()), message.data(),
                 where.file_name(), static_cast<unsigned>(where.line()));
}

// kReadLine counts three lines back to the read in this function, so adding or removing a line
// between them breaks the expected place.
void read_missing_tokens() {
    global<Tokens>("the design tokens were never installed");
}
// The place the report names: the reader's, not the framework's header.
constexpr unsigned kReadLine = __LINE__ - 3;

TEST(GlobalsDeathTest, AMissingGlobalEndsWithTheCallersMessageAndPlace) {
    // This style runs the test binary afresh for the child process instead of carrying on from a
    // bare fork, which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            base::set_fatal_handler(&handler_writing_place);
            read_missing_tokens();
        },
        ::testing::ExitedWithCode(base::kPanicExitCode),
        "the design tokens were never installed at [^ ]*framework/tests/globals_test\\.cpp:" +
            std::to_string(kReadLine));
}

TEST(ThreadNameTest, LongNamesAreCutToFifteenBytesOnACharacterBoundary) {
    EXPECT_EQ(os_thread_name("tavix-sounds"), "tavix-sounds");
    // 19 single-byte characters, so the cut falls at exactly 15.
    EXPECT_EQ(os_thread_name("instance-activation"), "instance-activa");
    // "ç" is two bytes at offsets 14-15: cutting at 15 would split it.
    EXPECT_EQ(os_thread_name("abcdefghijklmn\xC3\xA7xyz"), "abcdefghijklmn");
    EXPECT_EQ(name_current_thread("guilds-poll-thread-1"), "guilds-poll-thr");
}

}  // namespace
}  // namespace framework
