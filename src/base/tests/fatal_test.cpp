#include "base/fatal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace base {
namespace {

void handler_writing_marker(std::string_view message) {
    std::fprintf(stderr, "handled: %.*s\n", static_cast<int>(message.size()), message.data());
}

TEST(FatalDeathTest, EndsWithThePanicExitCodeAfterTheHandler) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fatal("boom"), ::testing::ExitedWithCode(kPanicExitCode), "fatal: boom");
    EXPECT_EXIT(
        {
            set_fatal_handler(&handler_writing_marker);
            fatal("second");
        },
        ::testing::ExitedWithCode(kPanicExitCode), "handled: second");
}

void slow_handler(std::string_view message) {
    // While this report is written, a second thread fails too: it must wait, not end the process.
    std::thread second([] { fatal("second thread"); });
    second.detach();
    for (int i = 0; i < 20; ++i) std::this_thread::yield();
    std::fprintf(stderr, "first report written: %.*s\n", static_cast<int>(message.size()), message.data());
}

TEST(FatalDeathTest, ASecondFaultWaitsForTheFirstReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            set_fatal_handler(&slow_handler);
            fatal("first");
        },
        ::testing::ExitedWithCode(kPanicExitCode), "first report written: first");
}

}  // namespace
}  // namespace base
