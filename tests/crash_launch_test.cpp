// The real program crashing, by a fatal signal or by a panic, while a launch with its home starts: the
// launch opens its own window rather than handing its link to the dying copy.
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "framework/thread_name.h"
#include "program.h"
#include "test_support/temp_dir.h"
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

// Whether `launch` shows a window of its own within the limit, rather than ending without one.
bool opens_a_window(const XDisplay& display, const Program& launch) {
    return eventually([&] { return has_windows(display, launch) || !launch.running(); }, kWindowLimit) &&
           has_windows(display, launch);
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
    if (opens_a_window(display, launch)) {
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
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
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

// What /proc tells of a process or one of its threads ("/proc/<pid>" or "/proc/<pid>/task/<tid>").
std::string proc_text(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The state letter of a process or thread, and its parent's id; the fields after the command's name.
std::istringstream stat_fields(const fs::path& folder) {
    const std::string stat = proc_text(folder / "stat");
    const auto end_of_name = stat.rfind(')');
    return std::istringstream(end_of_name == std::string::npos ? std::string()
                                                               : stat.substr(end_of_name + 1));
}

// Every thread of `pid` stopped by a stop signal.
bool stopped(pid_t pid) {
    bool any = false;
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task")) {
        char state = 0;
        stat_fields(task.path()) >> state;
        if (state != 'T') return false;
        any = true;
    }
    return any;
}

std::optional<pid_t> thread_named(pid_t pid, const std::string& name) {
    for (const auto& task : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task")) {
        if (proc_text(task.path() / "comm") == name + "\n") return std::stoi(task.path().filename().string());
    }
    return std::nullopt;
}

// The crash monitor that `pid` started: a child of it whose first argument is --crash-monitor.
std::optional<pid_t> crash_monitor_of(pid_t pid) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        char state = 0;
        pid_t parent = 0;
        stat_fields(entry.path()) >> state >> parent;
        const std::string command_line = proc_text(entry.path() / "cmdline");
        if (parent == pid && command_line.find(std::string("--crash-monitor") + '\0') != std::string::npos)
            return std::stoi(name);
    }
    return std::nullopt;
}

// Whether the main thread of `pid` waits in poll with a socket open: a launch that wrote its line and waits
// for the primary to close the connection.
bool waits_on_a_socket(pid_t pid) {
    const fs::path folder = fs::path("/proc") / std::to_string(pid);
    std::istringstream syscall(proc_text(folder / "syscall"));
    long number = -1;
    syscall >> number;
    bool polls = false;
#ifdef SYS_poll
    polls = number == SYS_poll;
#endif
    polls = polls || number == SYS_ppoll;
    if (!polls) return false;
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(folder / "fd", ec)) {
        if (fs::read_symlink(fd.path(), ec).string().starts_with("socket:")) return true;
    }
    return false;
}

// A primary held at chosen points of its crash from outside, by stopping it or its crash monitor with
// SIGSTOP. The crash comes on the listener's own thread: nothing of the primary accepts a launch after it.
class HeldCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_run_here(display_, {"xdotool"})) return;
        primary_ = std::make_unique<Program>(profile_, QStringList{}, display_.environment());
        ASSERT_TRUE(eventually([&] { return has_windows(display_, *primary_); }))
            << primary_->standard_error();
        ASSERT_TRUE(eventually([&] {
            return profile_.log_text().find("the crash monitor is attached") != std::string::npos;
        })) << profile_.log_text();
        listener_thread_ = thread_named(pid(), framework::os_thread_name("instance-listener"));
        ASSERT_TRUE(listener_thread_);
        monitor_ = crash_monitor_of(pid());
        ASSERT_TRUE(monitor_);
    }
    void TearDown() override {
        // Let it go: once crashed, it dies of its crash. Only while it runs: the id of an ended program
        // reads 0, which would wake every held process of the test run's process group, another test's
        // held primary too.
        if (monitor_) ::kill(*monitor_, SIGCONT);
        if (primary_ && primary_->running()) ::kill(pid(), SIGCONT);
        if (crashed_) {
            primary_->wait_for_exit();
            EXPECT_FALSE(primary_->running()) << "the crashed primary did not end";
        }
    }
    [[nodiscard]] pid_t pid() const { return static_cast<pid_t>(primary_->pid()); }
    void hold(pid_t process) {
        ::kill(process, SIGSTOP);
        ASSERT_TRUE(eventually([&] { return stopped(process); }));
    }
    void crash_on_the_listener_thread() {
        ASSERT_EQ(::syscall(SYS_tgkill, pid(), *listener_thread_, SIGSEGV), 0);
        crashed_ = true;
    }

    XDisplay display_;
    Profile profile_;
    std::unique_ptr<Program> primary_;
    std::optional<pid_t> listener_thread_;
    std::optional<pid_t> monitor_;
    bool crashed_ = false;
};

// Its connection is reset when the primary dies, and only the launch's wait for the primary to close it
// tells that from a line that was read.
TEST_F(HeldCrashTest, ALaunchInTheListenersBacklogWhenThePrimaryCrashesOpensItsOwnWindow) {
    hold(pid());
    Program launch(profile_, {"tavix://settings"}, display_.environment());
    ASSERT_TRUE(eventually([&] {
        return !launch.running() || waits_on_a_socket(static_cast<pid_t>(launch.pid()));
    })) << profile_.log_text();
    crash_on_the_listener_thread();
    ::kill(pid(), SIGCONT);
    EXPECT_TRUE(opens_a_window(display_, launch)) << profile_.log_text();
}

// The crash removes the socket's file, but a launch may have found the socket just before. A second name
// of the socket, given to the launch as its runtime folder, stands in for that: the stopped socket must
// refuse it at once, since the primary may take longer to die than the launch waits for it.
TEST_F(HeldCrashTest, ALaunchReachingTheSocketAfterTheCrashStoppedItIsRefusedAndOpensItsOwnWindow) {
    test_support::TempDir runtime;
    fs::permissions(runtime.path(), fs::perms::owner_all);
    fs::create_hard_link(profile_.socket_path(), runtime / profile_.socket_path().filename());
    // Its dump never comes: the primary stays in its crash, as for a slow one.
    hold(*monitor_);
    crash_on_the_listener_thread();
    ASSERT_TRUE(eventually([&] { return !fs::exists(profile_.socket_path()); })) << profile_.log_text();
    hold(pid());
    QProcessEnvironment env = display_.environment();
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.path().string()));
    Program launch(profile_, {"tavix://settings"}, env);
    EXPECT_TRUE(opens_a_window(display_, launch)) << profile_.log_text();
}

}  // namespace
}  // namespace process_tests
