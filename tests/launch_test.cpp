#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <vector>

#include "platform/folders.h"
#include "platform/local_socket.h"
#include "platform/log_daily_file.h"
#include "platform/settings.h"
#include "program.h"
#include "test_support/qt_messages.h"

namespace process_tests {
namespace {

namespace fs = std::filesystem;

// The report's location and the hook's first line of the simulated crash, which the Shell raises.
const std::regex kPanicPlace(
    R"json("location": "src/app/shell/shell_links\.cpp:[1-9][0-9]*:[1-9][0-9]*")json");
const std::regex kPanickedLine(
    R"( ERROR platform::crash::hook: panicked at src/app/shell/shell_links\.cpp:[1-9][0-9]*:[1-9][0-9]*:)"
    R"(\\nsimulated crash \(--simulate-crash\)\n)");

TEST(LaunchTest, ASecondLaunchHandsItsLinkToTheRunningInstanceAndEnds) {
    Profile profile;
    Program first(profile, {});
    ASSERT_TRUE(eventually([&] { return fs::exists(profile.socket_path()); })) << first.standard_error();

    Program second(profile, {"tavix://settings"});
    EXPECT_EQ(second.wait_for_exit(), 0) << second.standard_error();
    EXPECT_TRUE(eventually([&] {
        return profile.log_text().find("activated by another launch or a link urls=[\"tavix://settings\"]") !=
               std::string::npos;
    })) << profile.log_text();
    EXPECT_NE(profile.log_text().find("handed the launch to the running instance"), std::string::npos);
    EXPECT_TRUE(first.running());
}

TEST(LaunchTest, FiveLaunchesAtOnceGiveExactlyOnePrimary) {
    Profile profile;
    std::vector<std::unique_ptr<Program>> launches;
    for (int i = 0; i < 5; ++i) launches.push_back(std::make_unique<Program>(profile, QStringList{}));
    // Four hand over and end; one stays as the primary.
    ASSERT_TRUE(eventually([&] {
        int ended = 0;
        for (const auto& p : launches) ended += p->running() ? 0 : 1;
        return ended >= 4;
    }));
    int running = 0;
    for (const auto& p : launches) {
        if (p->running()) {
            ++running;
        } else {
            EXPECT_EQ(p->wait_for_exit(), 0) << p->standard_error();
        }
    }
    EXPECT_EQ(running, 1);
}

// The flags of descriptor `fd` of process `pid` as the kernel shows them; none when it is not open.
std::optional<int> descriptor_flags(qint64 pid, int fd) {
    std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
    for (std::string line; std::getline(info, line);) {
        if (line.starts_with("flags:")) return std::stoi(line.substr(6), nullptr, 8);
    }
    return std::nullopt;
}

// What the program inherits without close-on-exec (a pipe here) would reach every program it starts, the
// browser opened for a link among them.
TEST(LaunchTest, DescriptorsInheritedWithoutCloseOnExecAreCloseOnExecInTheProgram) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);  // no O_CLOEXEC: the program inherits both ends as they are
    Profile profile;
    Program program(profile, {});
    ::close(ends[0]);
    ::close(ends[1]);
    // The socket comes long after the program's first step.
    ASSERT_TRUE(eventually([&] { return fs::exists(profile.socket_path()); })) << program.standard_error();
    for (const int fd : ends) {
        const auto flags = descriptor_flags(program.pid(), fd);
        ASSERT_TRUE(flags) << "the program did not inherit descriptor " << fd;
        EXPECT_NE(*flags & O_CLOEXEC, 0) << "descriptor " << fd << " stays open across exec";
    }
}

TEST(LaunchTest, AStaleSocketFileIsTakenOver) {
    Profile profile;
    {
        Program crashed(profile, {});
        ASSERT_TRUE(eventually([&] { return fs::exists(profile.socket_path()); }));
        // Killed: the socket file stays behind (a SIGTERM would quit it properly).
        ::kill(static_cast<pid_t>(crashed.pid()), SIGKILL);
        crashed.wait_for_exit();
    }
    ASSERT_TRUE(fs::exists(profile.socket_path()));
    // Stale once nothing holds it: a crash monitor that the killed run was just starting can keep the socket
    // open until it has replaced its image, and a probe in that moment would count it as the new primary.
    const auto refused = [&] {
        const auto connection = platform::instance::Connection::connect(profile.socket_path());
        return !connection && connection.error().failure == platform::instance::ConnectFailure::Refused;
    };
    ASSERT_TRUE(eventually(refused));
    Program next(profile, {});
    // Serving again once a connection is accepted rather than refused.
    ASSERT_TRUE(eventually(
        [&] { return platform::instance::Connection::connect(profile.socket_path()).has_value(); }));
    Program later(profile, {"tavix://home"});
    EXPECT_EQ(later.wait_for_exit(), 0) << later.standard_error();
    EXPECT_TRUE(next.running());
}

TEST(LaunchTest, ShortRunsEndWithTheirExitCodeAndMessage) {
    struct Case {
        const char* name;
        QStringList args;
        int exit_code;
        std::string error;
    };
    const Case cases[] = {
        {"crash monitor with one argument",
         {"--crash-monitor", "a"},
         1,
         "tavix: unknown option `--crash-monitor`\n"},
        {"crash monitor without its starter's number",
         {"--crash-monitor", "a", "b", "c"},
         1,
         "tavix: unknown option `--crash-monitor`\n"},
        {"crash monitor with four arguments",
         {"--crash-monitor", "a", "b", "1", "d"},
         1,
         "tavix: unknown option `--crash-monitor`\n"},
        {"bad number",
         {"--items", "x"},
         1,
         "tavix: --items expects a whole number: invalid digit found in string\n"},
        {"screenshots first",
         {"--register-url-scheme", "--screenshots", "shots"},
         1,
         "tavix: --screenshots shots needs a build with the `screenshots` feature\n"},
    };
    for (const auto& c : cases) {
        Profile profile;
        Program run(profile, c.args);
        EXPECT_EQ(run.wait_for_exit(), c.exit_code) << c.name;
        EXPECT_EQ(run.standard_error(), c.error) << c.name;
        EXPECT_FALSE(fs::exists(profile.xdg("data") / "applications")) << c.name;
        // A run that got as far as its log says why in the file too, before the log closes.
        if (c.error.find("--screenshots") != std::string::npos) {
            EXPECT_NE(profile.log_text().find(" ERROR tavix: --screenshots shots needs a build"),
                      std::string::npos)
                << profile.log_text();
        }
    }
}

TEST(LaunchTest, AWindowThatCannotOpenEndsTheRunWithCodeOneAndSaysWhy) {
    // The seam build's window document is missing on purpose. Qt words the reason in English or, once its
    // Portuguese catalog is in, in Portuguese, so only the document's name is expected.
    test_support::expect_qml_warning("qml/Missing.qml: ");
    Profile profile;
    Program run(profile, {}, {}, TAVIX_WITHOUT_WINDOW_BINARY);
    EXPECT_EQ(run.wait_for_exit(), 1);
    // Qt's own lines about the missing document come first.
    const std::string error = run.standard_error();
    const std::string expected = "tavix: could not open the main window: the window's QML did not load\n";
    EXPECT_TRUE(error.ends_with(expected)) << error;
    EXPECT_NE(profile.log_text().find(
                  " ERROR tavix: could not open the main window: the window's QML did not load"),
              std::string::npos)
        << profile.log_text();
}

TEST(LaunchTest, RegisteringTheLinkSchemeWritesTheDesktopEntryAndNothingElse) {
    Profile profile;
    Program run(profile, {"--register-url-scheme", "tavix://home"});
    EXPECT_EQ(run.wait_for_exit(), 0) << run.standard_error();
    const fs::path entry = profile.xdg("data") / "applications" / "com.penvor.tavix-tavix.desktop";
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_NE(test_support::read_text(entry).find("MimeType=x-scheme-handler/tavix;"), std::string::npos);
    EXPECT_NE(test_support::read_text(profile.xdg("config") / "mimeapps.list")
                  .find("x-scheme-handler/tavix=com.penvor.tavix-tavix.desktop"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_NE(profile.log_text().find("registered the URL scheme"), std::string::npos);
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(LaunchTest, ABenchmarkRunNeverTouchesTheSocket) {
    Profile profile;
    {
        Program alone(profile, {"--bench", "idle"});
        ASSERT_TRUE(eventually([&] { return profile.log_text().find("starting") != std::string::npos; }));
        EXPECT_FALSE(fs::exists(profile.socket_path()));
    }
    Program primary(profile, {});
    ASSERT_TRUE(eventually([&] { return fs::exists(profile.socket_path()); }));
    Program bench(profile, {"--bench", "idle"});
    ASSERT_TRUE(eventually([&] { return count_of(profile.log_text(), "INFO tavix: starting") == 3; }));
    Program later(profile, {"tavix://later"});
    EXPECT_EQ(later.wait_for_exit(), 0) << later.standard_error();
    ASSERT_TRUE(eventually([&] { return profile.log_text().find("tavix://later") != std::string::npos; }));
    // The benchmark neither handed over nor took the primary's place.
    EXPECT_TRUE(bench.running());
    EXPECT_EQ(count_of(profile.log_text(), "handed the launch to the running instance"), 1u);
}

TEST(LaunchTest, ASimulatedCrashEndsThroughThePanicPathWithOneReport) {
    Profile profile;
    Program run(profile, {"--simulate-crash"});
    EXPECT_EQ(run.wait_for_exit(), 101) << run.standard_error();
    std::vector<std::string> reports;
    if (fs::exists(profile.home() / "crashes")) {
        for (const auto& entry : fs::directory_iterator(profile.home() / "crashes")) {
            if (entry.path().extension() == ".json") reports.push_back(test_support::read_text(entry.path()));
        }
    }
    ASSERT_EQ(reports.size(), 1u) << profile.log_text();
    EXPECT_NE(reports[0].find(R"json("kind": "panic")json"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find(R"json("message": "simulated crash (--simulate-crash)")json"),
              std::string::npos)
        << reports[0];
    // Where the Shell panics, named from the source tree on: no folder of the machine that built it.
    EXPECT_TRUE(std::regex_search(reports[0], kPanicPlace)) << reports[0];
}

TEST(LaunchTest, ASimulatedCrashLeavesBothOfItsErrorLinesInTheDaysLogFile) {
    Profile profile;
    Program run(profile, {"--simulate-crash"});
    ASSERT_EQ(run.wait_for_exit(), 101) << run.standard_error();
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const fs::path file = profile.home() / "logs" / platform::log::log_file_name(today);
    ASSERT_TRUE(fs::exists(file)) << profile.log_text();
    const std::string log = test_support::read_text(file);
    EXPECT_TRUE(std::regex_search(log, kPanickedLine)) << log;
    EXPECT_NE(log.find(" ERROR platform::crash::hook: saved a crash report report="), std::string::npos)
        << log;
}

TEST(LaunchTest, ReportsOfEarlierSessionsAreDeletedUnderTheSettingNever) {
    Profile profile;
    // Two sessions: more than one report, each run's own line counting those before it.
    for (int run = 0; run < 2; ++run) {
        Program crashing(profile, {"--simulate-crash"});
        ASSERT_EQ(crashing.wait_for_exit(), 101) << crashing.standard_error();
    }
    const auto reports_left = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(profile.home() / "crashes")) {
            if (entry.path().extension() == ".json") ++count;
        }
        return count;
    };
    ASSERT_EQ(reports_left(), 2u);
    platform::Settings settings;
    settings.crash_reports = platform::CrashReportConsent::Never;
    ASSERT_TRUE(platform::save_settings(platform::settings_path(profile.home() / "config"), settings));

    Program later(profile, {});
    const std::string line =
        R"(INFO feature_crash_reports::crash_reports: crash reports from earlier sessions)";
    // The crashing runs logged their own line for the reports before them; this run's comes last.
    const auto last_line = [&] {
        const std::string log = profile.log_text();
        const auto at = log.rfind(line);
        return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
    };
    ASSERT_TRUE(eventually([&] { return last_line().find("count=2") != std::string::npos; }))
        << profile.log_text();
    EXPECT_NE(last_line().find("consent=Never"), std::string::npos) << last_line();
    EXPECT_TRUE(eventually([&] { return reports_left() == 0; }));
}

}  // namespace
}  // namespace process_tests
