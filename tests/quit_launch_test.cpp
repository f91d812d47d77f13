#include <signal.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <string>

#include "main_thread_gate.h"
#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

constexpr const char* kHandedOver = "handed the launch to the running instance";
constexpr const char* kToldQuitting = "the running instance is quitting; taking its place once it is gone";
constexpr const char* kWaiting = "waiting for the running instance to take the launch";

TEST(QuitLaunchTest, ALaunchWhileTheCopyIsIdleRaisesItsWindowAndEnds) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    Profile profile;
    const auto log_has = [&](const std::string& line) {
        return profile.log_text().find(line) != std::string::npos;
    };
    const auto env = display.environment();
    Program first(profile, {}, env);
    ASSERT_FALSE(wait_for_windows(display.name(), first, profile).empty())
        << first.standard_error() << profile.log_text();

    Program second(profile, {"tavix://settings"}, env);
    EXPECT_EQ(second.wait_for_exit(), 0) << second.standard_error() << profile.log_text();
    EXPECT_TRUE(eventually([&] {
        return log_has(kHandedOver) &&
               log_has("activated by another launch or a link urls=[\"tavix://settings\"]");
    })) << profile.log_text();
    EXPECT_FALSE(windows_of(display.name(), first.pid()).empty());
    EXPECT_TRUE(first.running());
}

// The quit is asked while the copy's main thread stands still, and the same home is launched at once: the
// copy's other threads read the launch, but it is not taken. It opens its own window once the copy is gone.
TEST(QuitLaunchTest, ALaunchWhileTheBusyCopyQuitsOpensItsOwnWindowOnceTheCopyIsGone) {
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
    enum class Ask { Signal, CtrlQ, WindowClose };
    const struct {
        const char* name;
        Ask ask;
        // What the launch knows while the copy's main thread is still held: a signal is the ask the moment
        // it arrives, so the launch is told at once; a key or a close waits for the main thread to read it.
        const char* while_held;
    } cases[] = {
        {"SIGTERM", Ask::Signal, kToldQuitting},
        {"Ctrl+Q", Ask::CtrlQ, kWaiting},
        {"the window's close", Ask::WindowClose, kWaiting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Profile profile;
        const auto log_has = [&](const std::string& line) {
            return profile.log_text().find(line) != std::string::npos;
        };
        const auto env = display.environment();
        Program first(profile, {}, env);
        const auto windows = wait_for_windows(display.name(), first, profile);
        ASSERT_FALSE(windows.empty()) << first.standard_error() << profile.log_text();
        const QString window = QString::number(windows.front());
        if (c.ask == Ask::CtrlQ) {
            ASSERT_TRUE(xdotool(display.name(), {"windowfocus", "--sync", window}));
        }

        MainThreadGate held(first.pid());
        if (!held.attached()) GTEST_SKIP() << "the program's main thread cannot be held here: ptrace refused";
        held.close();
        switch (c.ask) {
            case Ask::Signal:
                ASSERT_EQ(::kill(static_cast<pid_t>(first.pid()), SIGTERM), 0);
                break;
            case Ask::CtrlQ:
                ASSERT_TRUE(xdotool(display.name(), {"key", "ctrl+q"}));
                break;
            case Ask::WindowClose:
                ASSERT_TRUE(send_close_request(display.name(), windows.front()));
                break;
        }
        Program second(profile, {"tavix://settings"}, env);
        eventually([&] { return log_has(c.while_held) || !second.running(); });
        ASSERT_TRUE(second.running()) << "the launch ended while the copy's main thread was held\n"
                                      << second.standard_error() << profile.log_text();
        EXPECT_TRUE(log_has(c.while_held)) << profile.log_text();

        held.open();
        EXPECT_EQ(first.wait_for_exit(), 0) << first.standard_error() << profile.log_text();
        EXPECT_FALSE(wait_for_windows(display.name(), second, profile).empty())
            << "the launch opened no window\n"
            << second.standard_error() << profile.log_text();
        EXPECT_FALSE(log_has(kHandedOver)) << profile.log_text();
        // The link it carried opened in its own window.
        EXPECT_TRUE(eventually([&] {
            return log_has("activated by another launch or a link urls=[\"tavix://settings\"]");
        })) << profile.log_text();
        EXPECT_TRUE(second.running());
    }
}

}  // namespace
}  // namespace process_tests
