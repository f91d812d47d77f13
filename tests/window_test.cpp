#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <cstdlib>
#include <set>
#include <utility>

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
    QProcessEnvironment x11 = display.environment();
    Program program(profile, {}, x11);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();

    for (const unsigned long window : windows) ASSERT_TRUE(send_close_request(display.name(), window));
    // On two busy cores the window's setup alone can outlast 20 s; ask again, as a person would, while
    // the window stays on screen.
    eventually(
        [&] {
            if (!program.running()) return true;
            for (const unsigned long window : windows_of(display.name(), program.pid()))
                send_close_request(display.name(), window);
            return eventually([&] { return !program.running(); }, std::chrono::seconds(2));
        },
        std::chrono::seconds(60));
    EXPECT_EQ(program.wait_for_exit(), 0) << program.standard_error() << profile.log_text();
}

// How many colours the screen holds inside `area`: one for a plain background.
std::size_t colours_in(const QImage& screen, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(screen.pixel(x, y));
    }
    return colours.size();
}

// A configuration nobody can sign in with is none: the run shows the example community, whose servers
// fill the column beside the rail, not the signed-out API mode's empty column and sign-in button.
TEST(WindowTest, AnApiResourceWithoutTheStorefrontPathShowsTheExampleCommunity) {
    if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    XDisplay display;
    if (!display.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    constexpr std::string_view kUnusable =
        "sign-in unavailable: the API resource does not end in /v1/storefront";
    const struct {
        const char* resource;
        bool example;
    } cases[] = {
        {"http://127.0.0.1:9/api/V1/storefront", true},
        {"http://127.0.0.1:9/api/v1/storefront", false},  // usable, though nobody answers
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resource);
        Profile profile;
        QProcessEnvironment env = display.environment();
        env.insert("TAVIX_AUTH_ISSUER", "http://127.0.0.1:9");
        env.insert("TAVIX_API_RESOURCE", QString::fromLatin1(c.resource));
        Program program(profile, {}, env);
        const auto windows = wait_for_windows(display.name(), program, profile);
        ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();
        const QRect frame = window_geometry(display.name(), windows.front());
        // The column of the open server: right of the rail (3.5 rem), 15 rem wide, below the title bar.
        const QRect column(frame.x() + 66, frame.y() + 60, 220, frame.height() - 80);
        QImage previous;
        QImage screen;
        // Drawn, and the column shows something or stays empty over two looks.
        ASSERT_TRUE(eventually(
            [&] {
                previous = std::exchange(screen, grab_screen(display.name()));
                if (screen.isNull() || previous.isNull() || colours_in(screen, frame) < 50) return false;
                return colours_in(screen, column) > 1 || screen.copy(column) == previous.copy(column);
            },
            std::chrono::seconds(20)))
            << profile.log_text();
        EXPECT_EQ(colours_in(screen, column) > 1, c.example) << colours_in(screen, column) << " colours";
        if (const char* folder = std::getenv("TAVIX_PROCESS_SCREENSHOTS"); folder != nullptr) {
            screen.save(QString::fromLocal8Bit(folder) +
                        (c.example ? "/unusable-resource.png" : "/signed-out.png"));
        }
        EXPECT_EQ(profile.log_text().find(kUnusable) != std::string::npos, c.example) << profile.log_text();
        program.stop();
        EXPECT_EQ(program.standard_error(), "");
    }
}

}  // namespace
}  // namespace process_tests
