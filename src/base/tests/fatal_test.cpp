#include "base/fatal.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace base
