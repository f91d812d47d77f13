/*
 * Launches the real program on the settings page with a settings file of the test's choosing, then
 * checks what its window draws and what the file holds afterwards. The fixture's start() writes
 * that file before the launch and leaves the window's id and geometry in the fixture. The screen
 * checks and key presses read those two, so start() has to come first. File contents are compared
 * as whole texts, so a change of formatting counts as a change.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <memory>

#include "pictures.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "program.h"
#include "screens.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

// The dark palette's page background.
const QColor kDarkBackground(0x0d, 0x0c, 0x09);

// The program drawn on a private X server, with a settings file written before it starts.
class SettingsPageTest : public ::testing::Test {
protected:
    // A skip recorded here keeps googletest from running the test body, so the tests need no check
    // of their own.
    void SetUp() override {
        display = std::make_unique<XDisplay>();
        if (!can_run_here(*display, {"xdotool"})) return;
    }

    [[nodiscard]] std::filesystem::path settings_file() const {
        return platform::settings_path(platform::Folders::under(profile.home()).config);
    }
    void start(const std::string& settings_text, QStringList args) {
        std::filesystem::create_directories(settings_file().parent_path());
        test_support::write_text(settings_file(), settings_text);
        QProcessEnvironment x11 = display->environment();
        program = std::make_unique<Program>(profile, std::move(args), x11);
        ASSERT_TRUE(eventually([&] {
            const auto ids = windows_of(display->name(), program->pid());
            for (const unsigned long id : ids) {
                const QRect g = process_tests::window_geometry(display->name(), id);
                // Keeps the largest window by area, since a process may own several. The empty
                // QRect counts as 0, so a 1x1 window is taken at first, then replaced by one of
                // 1280x800, and not the other way round.
                if (g.width() * g.height() > window_geometry.width() * window_geometry.height()) {
                    window = id;
                    window_geometry = g;
                }
            }
            // An early exit ends the wait too, so the check of the id below reports it without
            // waiting for the timeout.
            return window != 0 || !program->running();
        })) << program->standard_error();
        ASSERT_NE(window, 0u) << program->standard_error() << profile.log_text();
    }
    [[nodiscard]] QImage screenshot() const { return grab_screen(display->name()); }
    bool press(const char* key) {
        // The key is sent without a window id and goes to whichever window has the focus, so the
        // focus has to arrive first.
        return xdotool(display->name(), {"windowfocus", "--sync", QString::number(window)}) &&
               xdotool(display->name(), {"key", key});
    }

    // Members are destroyed in reverse order: the program goes before the profile and the display
    // it was started with.
    std::unique_ptr<XDisplay> display;
    Profile profile;
    std::unique_ptr<Program> program;
    unsigned long window = 0;
    QRect window_geometry;
};

TEST_F(SettingsPageTest, ALinkOpensTheStoredThemeAndLanguage) {
    platform::Settings stored;
    stored.theme = platform::ThemeSetting::Dark;
    stored.locale = "en-US";
    start(platform::settings_json(stored), {"tavix://settings"});
    // The page the link names, in the dark palette: beside the page's column, the page background.
    const QPoint beside(window_geometry.x() + window_geometry.width() - 80,
                        window_geometry.y() + window_geometry.height() / 2);
    const ScreenWait wait = wait_for_state(
        display->name(),
        [&](const QImage& screen) {
            // In a 1280x800 window at the origin the pixel read is (1200, 400).
            return shows_settings(screen, window_geometry) && screen.pixelColor(beside) == kDarkBackground;
        },
        window_geometry, std::chrono::milliseconds(400));
    ASSERT_FALSE(wait.shown.isNull())
        << "the settings page was never drawn dark" << keep_picture(wait.last, "seen") << profile.log_text();
    keep_for_a_look(wait.shown, "settings-dark-en");
    EXPECT_EQ(test_support::read_text(settings_file()), platform::settings_json(stored)) << "nothing changed";
}

TEST_F(SettingsPageTest, AnUnknownThemeStartsWithTheDefaultsAndLeavesTheFileUntilAChange) {
    const std::string broken = "{\n  \"theme\": \"blue\"\n}";
    start(broken, {"tavix://settings"});
    EXPECT_TRUE(eventually([&] {
        const auto log = profile.log_text();
        return log.find("settings file is invalid; using defaults") != std::string::npos &&
               log.find("line 2 column") != std::string::npos;
    })) << profile.log_text();
    const QImage page = wait_for_screen(
        display->name(), [&](const QImage& screen) { return shows_settings(screen, window_geometry); },
        window_geometry, std::chrono::milliseconds(400));
    ASSERT_FALSE(page.isNull()) << "the settings page was never drawn" << keep_picture(screenshot(), "seen");
    keep_for_a_look(page, "settings-defaults");
    // Has to be read before F12 is pressed, which rewrites the file.
    EXPECT_EQ(test_support::read_text(settings_file()), broken) << "untouched while nothing changes";

    // F12 flips the performance panel: the first change writes the defaults with it.
    platform::Settings expected;
    expected.show_performance_hud = true;
    ASSERT_TRUE(press("F12"));
    // The key press returns before the program has necessarily saved, so the file is polled.
    EXPECT_TRUE(eventually([&] {
        return test_support::read_text(settings_file()) == platform::settings_json(expected);
    })) << test_support::read_text(settings_file());
}

}  // namespace
}  // namespace process_tests
