#include <signal.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "program.h"
#include "test_support/temp_dir.h"

namespace process_tests {
namespace {

namespace fs = std::filesystem;

std::size_t dumps_in(const fs::path& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) count += entry.path().extension() == ".dmp";
    return count;
}

bool monitor_attached(const Profile& profile) {
    return profile.log_text().find("the crash monitor is attached") != std::string::npos;
}

TEST(NativeCrashTest, ASegmentationFaultEndsTheProgramByItsSignalWithOneMinidump) {
    Profile profile;
    Program program(profile, {});
    ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << program.standard_error();
    ::kill(static_cast<pid_t>(program.pid()), SIGSEGV);
    EXPECT_EQ(program.wait_for_exit(), -1);
    EXPECT_EQ(program.exit_signal(), SIGSEGV);
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 1u);
}

TEST(NativeCrashTest, TheNextStartTurnsTheMinidumpIntoANativeReport) {
    Profile profile;
    {
        Program crashed(profile, {});
        ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << crashed.standard_error();
        ::kill(static_cast<pid_t>(crashed.pid()), SIGSEGV);
        crashed.wait_for_exit();
    }
    ASSERT_EQ(dumps_in(profile.home() / "crashes"), 1u);
    Program next(profile, {});
    ASSERT_TRUE(eventually([&] {
        return profile.log_text().find("native crashes from earlier sessions read=1") != std::string::npos;
    })) << profile.log_text();
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 0u);
    std::vector<std::string> reports;
    for (const auto& entry : fs::directory_iterator(profile.home() / "crashes")) {
        if (entry.path().extension() == ".json") reports.push_back(test_support::read_text(entry.path()));
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("\"kind\": \"native\""), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("\"message\": \"SIGSEGV"), std::string::npos) << reports[0];
}

// What each open descriptor of process `pid` is ("socket:[123]", "pipe:[45]", a path), by number.
std::map<int, std::string> descriptors_of(pid_t pid) {
    std::map<int, std::string> open;
    std::error_code ec;
    const fs::path folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const auto target = fs::read_symlink(entry.path(), ec);
        if (!ec) open[std::stoi(entry.path().filename().string())] = target.string();
    }
    return open;
}

// A file of /proc, empty when its process is gone meanwhile.
std::string proc_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The crash monitor that `parent` started, found by its command line.
std::optional<pid_t> monitor_of(pid_t parent) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = proc_text(entry.path() / "stat");
        // "pid (comm) state ppid …": the parent's number follows the state after the last ')'.
        const auto closing = stat.rfind(')');
        if (closing == std::string::npos || std::stol(stat.substr(closing + 4)) != parent) continue;
        if (proc_text(entry.path() / "cmdline").find("--crash-monitor") != std::string::npos)
            return static_cast<pid_t>(std::stol(name));
    }
    return std::nullopt;
}

TEST(NativeCrashTest, TheCrashMonitorHoldsNoneOfTheProgramsDescriptors) {
    Profile profile;
    Program program(profile, {});
    ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << program.standard_error();
    const auto monitor = monitor_of(static_cast<pid_t>(program.pid()));
    ASSERT_TRUE(monitor);
    const auto program_open = descriptors_of(static_cast<pid_t>(program.pid()));
    const auto monitor_open = descriptors_of(*monitor);
    ASSERT_FALSE(monitor_open.empty());
    // Its standard streams, then only what it opened itself: its own socket and the program's connection.
    for (const int standard : {0, 1, 2}) {
        const auto open = monitor_open.find(standard);
        EXPECT_EQ(open == monitor_open.end() ? "" : open->second, "/dev/null") << standard;
    }
    for (const auto& [number, target] : monitor_open) {
        if (number <= 2) continue;
        EXPECT_TRUE(target.starts_with("socket:")) << number << " " << target;
        for (const auto& [theirs, what] : program_open)
            EXPECT_NE(target, what) << "the monitor's " << number << " is the program's " << theirs;
    }
}

// The names in a folder.
std::set<std::string> files_in(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

std::string listed(const std::set<std::string>& names) {
    std::string text = "{";
    for (const auto& name : names) text += " " + name;
    return text + " }";
}

// Whether process `pid` still runs (a zombie has ended).
bool running(pid_t pid) {
    const std::string stat = proc_text("/proc/" + std::to_string(pid) + "/stat");
    const auto closing = stat.rfind(')');
    return closing != std::string::npos && stat.size() > closing + 2 && stat[closing + 2] != 'Z';
}

// How the program ends: by a signal to its process group, as a terminal sends one to its foreground job,
// or to the program alone.
struct Ending {
    const char* name;
    int signal;
    bool to_group;
};
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class NativeCrashEndingTest : public ::testing::TestWithParam<Ending> {};

// However the program ended, its crash monitor ends once it has, and takes its socket and lock with it:
// a runtime folder keeps no file of a run that is gone. What stays is the home's own: the single-instance
// lock every launch of this home shares, and the socket a killed launch could not remove, which the next
// launch takes over.
TEST_P(NativeCrashEndingTest, TheCrashMonitorEndsWithTheProgramAndLeavesNoFileOfIt) {
    const Ending ending = GetParam();
    Profile profile;
    const auto before = files_in(profile.runtime());
    Program program(profile, {}, {}, TAVIX_BINARY, ProcessGroup::OwnGroup);
    ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << program.standard_error();
    const auto monitor = monitor_of(static_cast<pid_t>(program.pid()));
    ASSERT_TRUE(monitor);
    const auto pid = static_cast<pid_t>(program.pid());
    ASSERT_EQ(::kill(ending.to_group ? -pid : pid, ending.signal), 0);
    const int exit_code = program.wait_for_exit();
    if (ending.signal == SIGKILL) {
        EXPECT_EQ(program.exit_signal(), SIGKILL);
    } else {
        EXPECT_EQ(exit_code, 0) << program.standard_error();
    }
    auto expected = before;
    const std::string instance = profile.socket_path().filename().string();
    expected.insert(instance + ".lock");
    if (ending.signal == SIGKILL) expected.insert(instance);
    EXPECT_TRUE(eventually([&] { return !running(*monitor); }, std::chrono::seconds(10)))
        << "the crash monitor still runs after " << ending.name;
    EXPECT_TRUE(eventually([&] { return files_in(profile.runtime()) == expected; }, std::chrono::seconds(10)))
        << "after " << ending.name << " the runtime folder holds " << listed(files_in(profile.runtime()))
        << ", not " << listed(expected);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, NativeCrashEndingTest,
    ::testing::Values(Ending{"CtrlC", SIGINT, true}, Ending{"ClosedTerminal", SIGHUP, true},
                      Ending{"GroupTerm", SIGTERM, true}, Ending{"GroupKill", SIGKILL, true},
                      Ending{"Kill", SIGKILL, false}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Ctrl+C quits the program; a native crash within that quit is still written down.
TEST(NativeCrashTest, ACrashRightAfterCtrlCStillLeavesAMinidump) {
    Profile profile;
    Program program(profile, {}, {}, TAVIX_BINARY, ProcessGroup::OwnGroup);
    ASSERT_TRUE(eventually([&] { return monitor_attached(profile); })) << program.standard_error();
    const auto pid = static_cast<pid_t>(program.pid());
    ASSERT_EQ(::kill(-pid, SIGINT), 0);
    ASSERT_EQ(::kill(pid, SIGSEGV), 0);
    EXPECT_EQ(program.wait_for_exit(), -1);
    EXPECT_EQ(program.exit_signal(), SIGSEGV);
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 1u)
        << "a crash right after Ctrl+C left no minidump: the crash monitor did not outlive the Ctrl+C";
}

TEST(NativeCrashTest, ASimulatedNativeCrashWritesOneMinidumpAndExitsWithSeven) {
    Profile profile;
    Program program(profile, {"--simulate-native-crash"});
    EXPECT_EQ(program.wait_for_exit(), 7) << program.standard_error();
    EXPECT_TRUE(monitor_attached(profile));
    EXPECT_EQ(dumps_in(profile.home() / "crashes"), 1u);
}

}  // namespace
}  // namespace process_tests
