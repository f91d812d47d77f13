#include <signal.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

// Stops the program's main thread alone, as a main thread busy for as long would stand still, while its other
// threads run on at their own pace; lets it go when dropped. A test process that ends lets it go too.
class MainThreadHeld {
public:
    explicit MainThreadHeld(qint64 pid) : thread_(static_cast<pid_t>(pid)) {
        if (::ptrace(PTRACE_SEIZE, thread_, nullptr, nullptr) != 0) {
            why_ = std::string("ptrace: ") + std::strerror(errno);
            return;
        }
        seized_ = true;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, thread_, nullptr, nullptr) != 0 ||
            ::waitpid(thread_, &status, __WALL) != thread_ || !WIFSTOPPED(status)) {
            why_ = "the main thread did not stop";
            return;
        }
        // A signal the thread stopped for instead is given back when it goes on.
        const bool interrupted = WSTOPSIG(status) == SIGTRAP && (status >> 16) == PTRACE_EVENT_STOP;
        if (!interrupted) signal_ = WSTOPSIG(status);
        held_ = true;
    }
    ~MainThreadHeld() { let_go(); }
    MainThreadHeld(const MainThreadHeld&) = delete;
    MainThreadHeld& operator=(const MainThreadHeld&) = delete;
    [[nodiscard]] bool held() const { return held_; }
    [[nodiscard]] const std::string& why_not() const { return why_; }
    void let_go() {
        if (!seized_) return;
        (void)::ptrace(PTRACE_DETACH, thread_, nullptr, reinterpret_cast<void*>(static_cast<long>(signal_)));
        seized_ = false;
    }

private:
    pid_t thread_;
    bool seized_ = false;
    bool held_ = false;
    int signal_ = 0;
    std::string why_;
};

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

        MainThreadHeld held(first.pid());
        if (!held.held()) {
            GTEST_SKIP() << "the program's main thread cannot be held here: " << held.why_not();
        }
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

        held.let_go();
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
