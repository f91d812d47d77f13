#include "base/fatal.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace base {
namespace {

void handler_writing_marker(std::string_view message, const std::source_location& where) {
    std::fprintf(stderr, "handled: %.*s at %s:%u:%u\n", static_cast<int>(message.size()), message.data(),
                 where.file_name(), static_cast<unsigned>(where.line()),
                 static_cast<unsigned>(where.column()));
}

[[noreturn]] void fatal_on_a_known_line() {
    fatal("second");
}
// The place the handler is given: the caller's, not fatal's own.
constexpr unsigned kKnownFatalLine = __LINE__ - 3;

TEST(FatalDeathTest, EndsWithThePanicExitCodeAfterTheHandlerWhichLearnsTheCallersPlace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fatal("boom"), ::testing::ExitedWithCode(kPanicExitCode), "fatal: boom");
    EXPECT_EXIT(
        {
            set_fatal_handler(&handler_writing_marker);
            fatal_on_a_known_line();
        },
        ::testing::ExitedWithCode(kPanicExitCode),
        "handled: second at [^ ]*base/tests/fatal_test\\.cpp:" + std::to_string(kKnownFatalLine) + ":[1-9]");
}

// The kernel's run state of one of this process's threads ('R', 'S', ...).
char thread_state(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

std::atomic<pid_t> g_second_tid{0};
std::atomic<bool> g_second_reported{false};

void reporting_handler(std::string_view message, const std::source_location& /*where*/) {
    if (message == "second thread") {
        // Only reached when nothing holds the second fault back.
        g_second_reported.store(true);
        for (;;) ::pause();
    }
    // While this report is written, a second thread fails too.
    std::thread([] {
        g_second_tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
        fatal("second thread");
    }).detach();
    while (g_second_tid.load() == 0) std::this_thread::yield();
    // Wherever the second fault ends up, it ends up asleep: held back, or in this handler.
    while (thread_state(g_second_tid.load()) != 'S') std::this_thread::yield();
    if (g_second_reported.load()) {
        std::fprintf(stderr, "the second fault was reported during the first\n");
        std::_Exit(3);
    }
    std::fprintf(stderr, "first report written: %.*s\n", static_cast<int>(message.size()), message.data());
}

TEST(FatalDeathTest, ASecondFaultWaitsForTheFirstReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            set_fatal_handler(&reporting_handler);
            fatal("first");
        },
        ::testing::ExitedWithCode(kPanicExitCode), "first report written: first");
}

}  // namespace
}  // namespace base
