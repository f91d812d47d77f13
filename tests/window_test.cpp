#include <gtest/gtest.h>

#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

bool log_has(const Profile& profile, const std::string& line) {
    return profile.log_text().find(line) != std::string::npos;
}

TEST(WindowTest, ABenchmarkRunReachesItsHookAfterTheFirstFrameAndQuits) {
    Profile profile;
    Program program(profile, {"--bench", "startup"});
    EXPECT_EQ(program.wait_for_exit(), 0) << program.standard_error();
    EXPECT_TRUE(log_has(profile, "benchmark run started scenario=startup")) << profile.log_text();
    EXPECT_TRUE(log_has(profile, "benchmark run ended")) << profile.log_text();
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
    std::vector<unsigned long> windows;
    ASSERT_TRUE(eventually([&] {
        windows = windows_of(display.name(), program.pid());
        return !windows.empty() || !program.running();
    })) << program.standard_error();
    ASSERT_FALSE(windows.empty()) << program.standard_error();
    // The tray is tried before the window is shown, so its warning is the sign the window is set up.
    ASSERT_TRUE(eventually([&] { return log_has(profile, "no tray icon"); })) << profile.log_text();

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
