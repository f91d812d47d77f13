#include <gtest/gtest.h>

#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

bool log_has(const Profile& profile, const std::string& line) {
    return profile.log_text().find(line) != std::string::npos;
}

TEST(WindowTest, AnOffscreenBenchmarkRunWritesItsReportAfterTheFirstFrameAndQuits) {
    Profile profile;
    const auto out = profile.home() / "reports" / "startup.json";
    Program program(profile, {"--bench", "startup", "--out", QString::fromStdString(out.string())});
    EXPECT_EQ(program.wait_for_exit(), 0) << program.standard_error();
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_TRUE(log_has(profile, "benchmark report written")) << profile.log_text();
    EXPECT_FALSE(log_has(profile, "no tray icon")) << "a benchmark run makes no tray icon";
}

TEST(WindowTest, ClosingTheWindowWithoutATrayQuits) {
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    XDisplay display;
    if (!display.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";

    Profile profile;
    QProcessEnvironment x11;
    x11.insert("QT_QPA_PLATFORM", "xcb");
    x11.insert("DISPLAY", QString::fromStdString(display.name()));
    Program program(profile, {}, x11);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();

    for (const unsigned long window : windows) ASSERT_TRUE(send_close_request(display.name(), window));
    // On a loaded machine a request sent while the window is still being set up can go unanswered;
    // ask again, as a person would, while the window stays on screen.
    eventually(
        [&] {
            if (!program.running()) return true;
            for (const unsigned long window : windows_of(display.name(), program.pid()))
                send_close_request(display.name(), window);
            return eventually([&] { return !program.running(); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(20));
    EXPECT_EQ(program.wait_for_exit(), 0) << program.standard_error() << profile.log_text();
}

}  // namespace
}  // namespace process_tests
