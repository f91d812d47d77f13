// The real program crashing, by a fatal signal or by a panic, while a launch with its home starts: the
// launch opens its own window rather than handing its link to the dying copy.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kTrials = 20;
// Each trial's launch starts this long after the crash began, spread evenly over the range.
constexpr auto kLatestLaunch = 50ms;
constexpr auto kWindowLimit = 10s;

enum class Crash { Signal, Panic };

struct Counts {
    int opened = 0;     // the launch opened a window of its own
    int handed = 0;     // it handed over to the crashing copy: its link is lost
    int no_window = 0;  // neither, within the limit
};

bool has_windows(const XDisplay& display, const Program& program) {
    return !windows_of(display.name(), program.pid()).empty();
}

// Starts a copy, makes it crash, and starts a launch `delay` after the crash began.
void trial(const XDisplay& display, Crash crash, std::chrono::microseconds delay, Counts& counts) {
    Profile profile;
    const auto env = display.environment();
    Program primary(profile, crash == Crash::Panic ? QStringList{"--simulate-crash"} : QStringList{}, env);
    if (crash == Crash::Signal) {
        ASSERT_TRUE(eventually([&] { return has_windows(display, primary); })) << primary.standard_error();
        ASSERT_TRUE(eventually([&] {
            return profile.log_text().find("the crash monitor is attached") != std::string::npos;
        })) << profile.log_text();
        ::kill(static_cast<pid_t>(primary.pid()), SIGSEGV);
    } else {
        // It panics a second after its start. The panic's first line reaches the log file at once, long
        // before the process ends.
        const auto panicked = [&] {
            return profile.log_text().find("ERROR platform::crash::hook: panicked") != std::string::npos;
        };
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (!panicked() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
        ASSERT_TRUE(panicked()) << profile.log_text();
    }
    // The trial's own spacing between the crash and the launch, not a wait for anything.
    std::this_thread::sleep_for(delay);
    Program launch(profile, {"tavix://settings"}, env);
    const bool opened =
        eventually([&] { return has_windows(display, launch) || !launch.running(); }, kWindowLimit) &&
        has_windows(display, launch);
    if (opened) {
        ++counts.opened;
    } else if (!launch.running() &&
               profile.log_text().find("handed the launch to the running instance") != std::string::npos) {
        ++counts.handed;
    } else {
        ++counts.no_window;
        // What the launch was doing, for the count's reader.
        std::printf("a launch %lld us after the crash showed no window in time: %s\n%s\n",
                    static_cast<long long>(delay.count()), launch.running() ? "still running" : "ended",
                    profile.log_text().c_str());
    }
    primary.wait_for_exit();
}

void run_trials(Crash crash, const char* what) {
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    XDisplay display;
    if (!display.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    Counts counts;
    for (int i = 0; i < kTrials; ++i) {
        const auto delay =
            std::chrono::duration_cast<std::chrono::microseconds>(kLatestLaunch) * i / (kTrials - 1);
        trial(display, crash, delay, counts);
        if (::testing::Test::HasFatalFailure()) return;
    }
    std::printf(
        "%s: %d of %d launches opened a window, %d handed over to the crashing copy, %d showed none\n", what,
        counts.opened, kTrials, counts.handed, counts.no_window);
    EXPECT_EQ(counts.opened, kTrials)
        << counts.handed << " handed over, " << counts.no_window << " showed none";
}

TEST(CrashLaunchTest, EveryLaunchJustAfterAFatalSignalOpensItsOwnWindow) {
    run_trials(Crash::Signal, "SIGSEGV");
}

TEST(CrashLaunchTest, EveryLaunchJustAfterAPanicOpensItsOwnWindow) {
    run_trials(Crash::Panic, "panic");
}

}  // namespace
}  // namespace process_tests
