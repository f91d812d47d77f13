// The real program beside a real tray host (an XEmbed tray panel) that the test starts: closing the
// window, hiding it to the tray and bringing it back, and the tray's Quit.
#include <signal.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/settings.h"
#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Whether some client owns the selection `name` on `display`.
bool selection_owned(const std::string& display, const char* name) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool owned = false;
    if (!xcb_connection_has_error(connection)) {
        auto* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        if (atom != nullptr) {
            auto* owner =
                xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
            owned = owner != nullptr && owner->owner != XCB_NONE;
            std::free(owner);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return owned;
}

// The tray panel, started on the display and stopped by its process id.
class TrayHost {
public:
    explicit TrayHost(const XDisplay& display) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", QString::fromStdString(display.name()));
        panel_.setProcessEnvironment(env);
        panel_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "32",
                                "--SetDockType", "false", "--transparent", "false"});
        panel_.waitForStarted();
        serving_ = eventually([&] { return selection_owned(display.name(), "_NET_SYSTEM_TRAY_S0"); }, 20s);
    }
    ~TrayHost() {
        if (panel_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(panel_.processId()), SIGTERM);
        if (!panel_.waitForFinished(10000)) {
            ::kill(static_cast<pid_t>(panel_.processId()), SIGKILL);
            panel_.waitForFinished(10000);
        }
    }
    [[nodiscard]] bool serving() const { return serving_; }

private:
    QProcess panel_;
    bool serving_ = false;
};

// The program's windows on the screen: its main window and its icon in the tray, told apart by size.
struct ProgramWindows {
    std::optional<unsigned long> main;
    std::optional<unsigned long> icon;
};

ProgramWindows program_windows(const std::string& display, const Program& program) {
    ProgramWindows found;
    for (const unsigned long window : windows_of(display, program.pid())) {
        const QRect geometry = window_geometry(display, window);
        if (geometry.width() >= 200) {
            found.main = window;
        } else if (geometry.width() > 0) {
            found.icon = window;
        }
    }
    return found;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        if (!have_program("trayer")) GTEST_SKIP() << "trayer is not installed";
        if (!display.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";
        host.emplace(display);
        ASSERT_TRUE(host->serving()) << "the tray panel does not serve";
    }
    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment env;
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", QString::fromStdString(display.name()));
        return env;
    }
    void save_close_to_tray(const Profile& profile, bool on) {
        platform::Settings settings;
        settings.close_to_tray = on;
        ASSERT_TRUE(platform::save_settings(platform::settings_path(profile.home() / "config"), settings));
    }
    // Waits until the program shows its main window and its tray icon.
    ProgramWindows wait_for_window_and_icon(const Program& program) {
        ProgramWindows windows;
        eventually([&] {
            windows = program_windows(display.name(), program);
            return (windows.main && windows.icon) || !program.running();
        });
        return windows;
    }
    // Chooses an item of the tray icon's menu: opened with the right button, then, once the menu is on
    // the screen, the keyboard.
    bool choose_from_menu(const Program& program, unsigned long icon, const char* key) {
        const auto before = windows_of(display.name(), program.pid()).size();
        const QString id = QString::number(icon);
        return xdotool(display.name(), {"mousemove", "--window", id, "8", "8", "click", "3"}) &&
               eventually([&] { return windows_of(display.name(), program.pid()).size() > before; }, 10s) &&
               xdotool(display.name(), {"key", key, "Return"});
    }
    // The main window as drawn, from the screen.
    QImage shot_of(unsigned long window) {
        const QRect geometry = window_geometry(display.name(), window);
        return grab_screen(display.name()).copy(geometry);
    }

    XDisplay display;
    std::optional<TrayHost> host;
};

TEST_F(TrayTest, WithoutCloseToTrayClosingTheWindowQuits) {
    Profile profile;
    save_close_to_tray(profile, false);
    Program program(profile, {}, environment());
    const auto windows = wait_for_window_and_icon(program);
    ASSERT_TRUE(windows.main && windows.icon) << program.standard_error() << profile.log_text();
    ASSERT_TRUE(send_close_request(display.name(), *windows.main));
    EXPECT_EQ(program.wait_for_exit(5s), 0) << profile.log_text();
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_EQ(program.standard_error(), "");
}

TEST_F(TrayTest, WithCloseToTrayTheWindowHidesTheIconAndTheMenuBringItBackOnItsPageAndQuitEndsTheProgram) {
    Profile profile;
    save_close_to_tray(profile, true);
    Program program(profile, {"tavix://settings"}, environment());
    const auto windows = wait_for_window_and_icon(program);
    ASSERT_TRUE(windows.main && windows.icon) << program.standard_error() << profile.log_text();
    ASSERT_TRUE(eventually([&] {
        return profile.log_text().find("urls=[\"tavix://settings\"]") != std::string::npos;
    })) << profile.log_text();
    QImage before;
    // The page settles (fonts, pictures) before it is taken as the one to come back to.
    ASSERT_TRUE(eventually([&] {
        const QImage now = shot_of(*windows.main);
        const bool settled = !before.isNull() && now == before;
        before = now;
        return settled;
    }));

    // Asked again while the window stays: a loaded machine can leave a request unanswered.
    const auto hide = [&] {
        return eventually(
            [&] {
                const auto main = program_windows(display.name(), program).main;
                if (!main) return true;
                send_close_request(display.name(), *main);
                return eventually([&] { return !program_windows(display.name(), program).main; }, 2s);
            },
            20s);
    };
    ASSERT_TRUE(hide());
    EXPECT_TRUE(program.running());

    // A left click on the icon brings the window back when the button is released, not on its press.
    const QString icon = QString::number(*windows.icon);
    ASSERT_TRUE(xdotool(display.name(), {"mousemove", "--window", icon, "8", "8", "mousedown", "1"}));
    EXPECT_FALSE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 1s))
        << "shown on the press";
    ASSERT_TRUE(xdotool(display.name(), {"mouseup", "1"}));
    ASSERT_TRUE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 10s));
    ASSERT_TRUE(hide());

    ASSERT_TRUE(choose_from_menu(program, *windows.icon, "Down"));
    ASSERT_TRUE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 10s));
    const auto shown = program_windows(display.name(), program).main;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(eventually([&] { return shot_of(*shown) == before; }, 10s)) << "not the page it was hidden on";

    ASSERT_TRUE(choose_from_menu(program, *windows.icon, "Up"));
    EXPECT_EQ(program.wait_for_exit(10s), 0) << profile.log_text();
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_EQ(program.standard_error(), "");
}

}  // namespace
}  // namespace process_tests
