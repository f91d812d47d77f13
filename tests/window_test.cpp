#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <set>
#include <utility>

#include "pictures.h"
#include "program.h"
#include "screens.h"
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
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;

    Profile profile;
    QProcessEnvironment x11 = display.environment();
    Program program(profile, {}, x11);
    const auto windows = wait_for_windows(display.name(), program, profile);
    ASSERT_FALSE(windows.empty()) << program.standard_error() << profile.log_text();

    ASSERT_TRUE(quit_from_window(display.name(), program, QuitBy::WindowClose))
        << "a close request was not answered" << profile.log_text();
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
    XDisplay display;
    if (!can_run_here(display, {"xdotool"})) return;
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
        // The state the run is in, drawn: the example's servers in the column, or the signed-out Home's
        // sign-in button; then the column settled.
        const ScreenWait drawn = wait_for_state(
            display.name(),
            [&](const QImage& screen) {
                return colours_in(screen, column) > 1 || shows_sign_in(screen, frame);
            },
            column, std::chrono::milliseconds(400), std::chrono::seconds(20));
        const QImage& screen = drawn.shown;
        ASSERT_FALSE(screen.isNull())
            << "neither state was drawn" << keep_picture(drawn.last, "seen") << profile.log_text();
        EXPECT_EQ(colours_in(screen, column) > 1, c.example)
            << colours_in(screen, column) << " colours" << keep_picture(screen, "column");
        EXPECT_EQ(shows_sign_in(screen, frame), !c.example) << keep_picture(screen, "sign-in");
        keep_for_a_look(screen, c.example ? "unusable-resource" : "signed-out");
        EXPECT_EQ(profile.log_text().find(kUnusable) != std::string::npos, c.example) << profile.log_text();
        program.stop();
        EXPECT_EQ(program.standard_error(), "");
    }
}

// The share of the pixels in which two pictures of one size differ.
double differing_share(const QImage& one, const QImage& other) {
    if (one.size() != other.size() || one.isNull()) return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        for (int x = 0; x < one.width(); ++x) differing += one.pixel(x, y) != other.pixel(x, y) ? 1 : 0;
    }
    return static_cast<double>(differing) / (static_cast<double>(one.width()) * one.height());
}

// The first frame the program's window draws, from its test build; a null image when none came.
QImage first_frame(const QStringList& args) {
    Profile profile;
    const auto file = profile.home() / "first-frame.png";
    QProcessEnvironment env;
    env.insert("TAVIX_FIRST_FRAME", QString::fromStdString(file.string()));
    Program program(profile, args, env, TAVIX_FIRST_FRAME_BINARY);
    // The file is whole once it reads as a picture.
    QImage frame;
    eventually([&] { return !program.running() || frame.load(QString::fromStdString(file.string())); });
    program.stop();
    EXPECT_EQ(program.standard_error(), "");
    return frame;
}

// A launch with a link draws the link's page from its very first frame: never the default channel for a
// moment before it. The pages are told apart by the first frames of launches that open each.
TEST(WindowTest, ALaunchWithALinkDrawsItsPageInTheFirstFrame) {
    const QImage channel = first_frame({});
    const QImage settings = first_frame({"tavix://settings"});
    const QImage home = first_frame({"tavix://home"});
    ASSERT_FALSE(channel.isNull() || settings.isNull() || home.isNull()) << "a launch drew no frame";
    // Another page changes most of the window beside the rail and the column; the same page in another
    // run leaves it alike but for what loads on its own time.
    constexpr double kOtherPage = 0.2;
    for (const auto& [name, page] : {std::pair{"settings", &settings}, std::pair{"home", &home}}) {
        SCOPED_TRACE(name);
        EXPECT_GT(differing_share(channel, *page), kOtherPage)
            << keep_pictures(channel, *page, std::string("first-frame-") + name);
    }
    EXPECT_GT(differing_share(settings, home), kOtherPage)
        << keep_pictures(settings, home, "first-frames-settings-home");
}

}  // namespace
}  // namespace process_tests
