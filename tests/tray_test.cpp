// The real program beside a real tray host that the test starts: an XEmbed tray panel, and a
// StatusNotifier watcher of the test's own on a private session bus. Closing the window, hiding it to
// the tray and bringing it back, and the tray's Quit.
#include <signal.h>
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "pictures.h"
#include "platform/settings.h"
#include "program.h"
#include "screens.h"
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
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        if (atom != nullptr) {
            auto* owner = xcb_get_selection_owner_reply(
                connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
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
        end_with_the_test(panel_);
        panel_.setProcessEnvironment(env);
        panel_.start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "request", "--height",
                                "32", "--SetDockType", "false", "--transparent", "false"});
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

// Asks the program's main window to close, once; true when the request was read and the window then
// left the screen. The wait is for a loaded machine to handle the request, which is never sent again.
bool close_main_window(const std::string& display, const Program& program) {
    const auto main = program_windows(display, program).main;
    if (!main || !send_close_request(display, *main)) return false;
    return eventually([&] { return !program_windows(display, program).main; }, kAnswerLimit);
}

// The window at `frame` once it shows the settings page and that has settled (pictures that load on their
// own time); a null image when it never showed it.
QImage settings_page_of(const std::string& display, const QRect& frame) {
    const QImage screen = wait_for_screen(
        display, [&](const QImage& now) { return shows_settings(now, frame); }, frame,
        std::chrono::milliseconds(400));
    return screen.isNull() ? QImage() : screen.copy(frame);
}

// Waits until the window at `frame` is drawn as `expected`; true once it is, with a failure that keeps
// both pictures otherwise.
::testing::AssertionResult comes_back_as(const std::string& display, const QRect& frame,
                                         const QImage& expected, std::string_view name) {
    QImage seen;
    if (eventually([&] { return (seen = grab_screen(display).copy(frame)) == expected; }, 10s))
        return ::testing::AssertionSuccess();
    return same_picture(expected, seen, name) << " (not the page it was hidden on)";
}

// Where the pointer is on the screen; nothing when xdotool cannot say.
std::optional<QPoint> pointer_on(const std::string& display) {
    const auto shell = xdotool_output(display, {"getmouselocation", "--shell"});
    if (!shell) return std::nullopt;
    const auto x = QRegularExpression("X=(\\d+)").match(QString::fromUtf8(*shell));
    const auto y = QRegularExpression("Y=(\\d+)").match(QString::fromUtf8(*shell));
    if (!x.hasMatch() || !y.hasMatch()) return std::nullopt;
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

// The program's window that `before` did not hold, once one is on the screen; nothing when none came.
std::optional<unsigned long> new_window(const std::string& display, const Program& program,
                                        const std::vector<unsigned long>& before) {
    std::optional<unsigned long> found;
    eventually(
        [&] {
            for (const unsigned long window : windows_of(display, program.pid())) {
                if (std::find(before.begin(), before.end(), window) == before.end()) found = window;
            }
            return found.has_value();
        },
        kAnswerLimit);
    return found;
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_run_here(display, {"xdotool", "trayer"})) return;
        host.emplace(display);
        ASSERT_TRUE(host->serving()) << "the tray panel does not serve";
    }
    [[nodiscard]] QProcessEnvironment environment() const { return display.environment(); }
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
    // Chooses an item of the tray icon's menu: one right click opens it, then, once it is on the screen,
    // the keyboard. The click waits until the keys are back on the main window: the menu chosen a moment
    // ago has then let them go and left the screen, so the one that opens is a window more. The click is
    // made once: a press the icon lets go by fails the test, and keeps what the screen, the X server and
    // the program's threads then show as <name>-*.
    ::testing::AssertionResult choose_from_menu(const Program& program, unsigned long icon, const char* key,
                                                std::string_view name) {
        const auto keys_on_a_window = [&] {
            const auto focus = xdotool_output(display.name(), {"getwindowfocus"});
            const auto windows = program_windows(display.name(), program);
            const unsigned long focused = focus ? focus->trimmed().toULong() : 0;
            return !windows.main || focused == *windows.main;
        };
        const auto failure = [&](const char* what) {
            return ::testing::AssertionFailure()
                   << name << ": " << what << keep_program_state(display.name(), program, name)
                   << "\nstandard error:\n"
                   << program.standard_error();
        };
        if (!eventually(keys_on_a_window, kAnswerLimit))
            return failure("the keys never came back to the window");
        const auto before = windows_of(display.name(), program.pid());
        const QString id = QString::number(icon);
        const auto opened = [&] { return windows_of(display.name(), program.pid()).size() > before.size(); };
        if (!xdotool(display.name(), {"mousemove", "--window", id, "8", "8", "click", "3"}))
            return failure("the click could not be made");
        if (!eventually(opened, kAnswerLimit)) {
            std::string seen = "the menu did not open; windows on screen before the click:";
            for (const unsigned long window : before) seen += " " + std::to_string(window);
            return failure(seen.c_str());
        }
        if (!xdotool(display.name(), {"key", key, "Return"})) return failure("the keys could not be typed");
        return ::testing::AssertionSuccess();
    }
    // Waits for the program's window and icon, closes the window to the tray and opens the icon's menu with
    // one right click: the icon, the program's windows while hidden and the menu in `seen`. A failure keeps
    // what the screen, the X server and the program's threads then showed as <name>-*.
    struct HiddenWithMenu {
        unsigned long icon = 0;
        std::vector<unsigned long> hidden;
        unsigned long menu = 0;
    };
    ::testing::AssertionResult open_menu_over_hidden_window(const Program& program, std::string_view name,
                                                            HiddenWithMenu& seen) {
        const auto windows = wait_for_window_and_icon(program);
        if (!windows.main || !windows.icon)
            return ::testing::AssertionFailure() << "no window and icon\n" << program.standard_error();
        seen.icon = *windows.icon;
        if (!close_main_window(display.name(), program))
            return ::testing::AssertionFailure() << "the window did not close to the tray";
        seen.hidden = windows_of(display.name(), program.pid());
        if (!xdotool(display.name(),
                     {"mousemove", "--window", QString::number(seen.icon), "8", "8", "click", "3"}))
            return ::testing::AssertionFailure() << "the click could not be made";
        const auto menu = new_window(display.name(), program, seen.hidden);
        if (!menu)
            return ::testing::AssertionFailure()
                   << "the menu did not open" << keep_program_state(display.name(), program, name)
                   << "\nstandard error:\n"
                   << program.standard_error();
        seen.menu = *menu;
        return ::testing::AssertionSuccess();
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
    ASSERT_TRUE(fs::exists(profile.socket_path()));
    ASSERT_TRUE(close_and_wait_for_the_quit(display.name(), program, profile.socket_path()))
        << profile.log_text();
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
    // The page the link names, as the one to come back to.
    const QRect frame = window_geometry(display.name(), *windows.main);
    const QImage before = settings_page_of(display.name(), frame);
    ASSERT_FALSE(before.isNull()) << "the settings page was never drawn";

    ASSERT_TRUE(close_main_window(display.name(), program));
    EXPECT_TRUE(program.running());

    // A left click on the icon brings the window back when the button is released, not on its press.
    const QString icon = QString::number(*windows.icon);
    ASSERT_TRUE(xdotool(display.name(), {"mousemove", "--window", icon, "8", "8", "mousedown", "1"}));
    EXPECT_FALSE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 1s))
        << "shown on the press";
    ASSERT_TRUE(xdotool(display.name(), {"mouseup", "1"}));
    ASSERT_TRUE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 10s));
    ASSERT_TRUE(close_main_window(display.name(), program));

    ASSERT_TRUE(choose_from_menu(program, *windows.icon, "Down", "show-menu"));
    ASSERT_TRUE(eventually([&] { return program_windows(display.name(), program).main.has_value(); }, 10s));
    const auto shown = program_windows(display.name(), program).main;
    ASSERT_TRUE(shown);
    EXPECT_TRUE(
        comes_back_as(display.name(), window_geometry(display.name(), *shown), before, "shown-again"));

    ASSERT_TRUE(choose_from_menu(program, *windows.icon, "Up", "quit-menu"));
    EXPECT_EQ(program.wait_for_exit(10s), 0) << profile.log_text();
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_EQ(program.standard_error(), "");
}

// Beside the tray at the screen's top right, the menu opens beside the pointer, not under it: a second
// right press there closes it and chooses nothing, so when a third opens it again, the window is still
// hidden (had the second chosen "Mostrar", the window would have been shown before the third was read).
TEST_F(TrayTest, TheMenuOpensBesideThePointerSoASecondPressThereChoosesNothing) {
    Profile profile;
    save_close_to_tray(profile, true);
    Program program(profile, {}, environment());
    HiddenWithMenu seen;
    ASSERT_TRUE(open_menu_over_hidden_window(program, "beside-the-pointer", seen));
    const auto& hidden = seen.hidden;
    const auto failure = [&](const char* what) {
        return std::string(what) + keep_program_state(display.name(), program, "beside-the-pointer") +
               "\nstandard error:\n" + program.standard_error();
    };
    const auto pointer = pointer_on(display.name());
    ASSERT_TRUE(pointer);
    const QRect drawn = window_geometry(display.name(), seen.menu);
    EXPECT_FALSE(drawn.contains(*pointer))
        << "the menu at " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x" << drawn.height()
        << " lies under the pointer at " << pointer->x() << "," << pointer->y()
        << keep_picture(grab_screen(display.name()), "menu-under-the-pointer");
    const QRect screen = grab_screen(display.name()).rect();
    EXPECT_TRUE(screen.contains(drawn)) << "the menu leaves the screen";

    ASSERT_TRUE(xdotool(display.name(), {"click", "3"}));
    ASSERT_TRUE(eventually([&] { return windows_of(display.name(), program.pid()) == hidden; }, kAnswerLimit))
        << failure("the second press did not close the menu");
    ASSERT_TRUE(xdotool(display.name(), {"click", "3"}));
    ASSERT_TRUE(new_window(display.name(), program, hidden)) << failure("the third press opened no menu");
    EXPECT_FALSE(program_windows(display.name(), program).main) << "the second press chose \"Mostrar\"";
    ASSERT_TRUE(xdotool(display.name(), {"key", "Up", "Return"}));
    EXPECT_EQ(program.wait_for_exit(kAnswerLimit), 0) << profile.log_text();
    EXPECT_EQ(program.standard_error(), "");
}

// The window's key bindings are its own: Ctrl+Q typed into the tray's menu while the window is hidden quits
// nothing, and the menu's "Mostrar", chosen by the keys that follow, brings the window back.
TEST_F(TrayTest, CtrlQInTheTrayMenuIsNotTheWindowsBinding) {
    Profile profile;
    save_close_to_tray(profile, true);
    Program program(profile, {}, environment());
    HiddenWithMenu seen;
    ASSERT_TRUE(open_menu_over_hidden_window(program, "ctrl-q-menu", seen));
    ASSERT_TRUE(xdotool(display.name(), {"key", "--delay", "60", "ctrl+q", "Down", "Return"}));
    const auto shown = [&] { return program_windows(display.name(), program).main.has_value(); };
    ASSERT_TRUE(eventually([&] { return shown() || !program.running(); }, kAnswerLimit));
    ASSERT_TRUE(shown()) << "Ctrl+Q in the tray's menu ended the program\n" << profile.log_text();
    ASSERT_TRUE(choose_from_menu(program, seen.icon, "Up", "quit-menu"));
    EXPECT_EQ(program.wait_for_exit(kAnswerLimit), 0) << profile.log_text();
    EXPECT_EQ(program.standard_error(), "");
}

// A session bus of the test's own, started and stopped by its process id.
class PrivateBus {
public:
    PrivateBus() {
        end_with_the_test(daemon_);
        daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
        if (!daemon_.waitForStarted()) return;
        eventually([&] { return daemon_.canReadLine() || daemon_.state() == QProcess::NotRunning; }, 20s);
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        if (daemon_.state() == QProcess::NotRunning) return;
        ::kill(static_cast<pid_t>(daemon_.processId()), SIGTERM);
        if (!daemon_.waitForFinished(10000)) {
            ::kill(static_cast<pid_t>(daemon_.processId()), SIGKILL);
            daemon_.waitForFinished(10000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    [[nodiscard]] const QString& address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// The watcher a StatusNotifier tray host runs: it says a host is there, so the program's tray takes
// the bus rather than XEmbed, and it keeps the items that register. Answered on the test's thread,
// whenever the test waits.
class StatusNotifierWatcher : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override {
        return R"(<interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface>
)";
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        const QString member = message.member();
        if (message.interface() == "org.freedesktop.DBus.Properties" && member == "Get") {
            const QString name = message.arguments().value(1).toString();
            QVariant value;
            if (name == "IsStatusNotifierHostRegistered") value = true;
            if (name == "ProtocolVersion") value = 0;
            if (name == "RegisteredStatusNotifierItems") value = items_;
            if (!value.isValid()) return false;
            connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
            return true;
        }
        if (member == "RegisterStatusNotifierItem" || member == "RegisterStatusNotifierHost") {
            if (member == "RegisterStatusNotifierItem") items_ << message.arguments().value(0).toString();
            connection.send(message.createReply());
            return true;
        }
        return false;
    }
    [[nodiscard]] const QStringList& items() const { return items_; }

private:
    QStringList items_;
};

// gdbus on the private bus: its answer as gdbus prints it, empty when the call failed.
std::string bus_call(const QString& address, const QString& service, const QString& path,
                     const QString& method, const QStringList& arguments) {
    QProcess call;
    call.start("gdbus", QStringList{"call", "--address", address, "--dest", service, "--object-path", path,
                                    "--method", method, "--"} +
                            arguments);
    if (!call.waitForFinished(30000) || call.exitCode() != 0) return {};
    return call.readAllStandardOutput().toStdString();
}

// The tray as a StatusNotifier host drives it: the item the program registered, its Activate, and its
// menu's items by their D-Bus ids in the menu's order.
class TrayStatusNotifierTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_run_here(display, {"xdotool", "dbus-daemon", "gdbus"})) return;
        ASSERT_FALSE(bus.address().isEmpty()) << "the private bus did not start";
        connection.emplace(QDBusConnection::connectToBus(bus.address(), "tray-test-watcher"));
        ASSERT_TRUE(connection->isConnected());
        ASSERT_TRUE(connection->registerVirtualObject("/StatusNotifierWatcher", &watcher));
        ASSERT_TRUE(connection->registerService("org.kde.StatusNotifierWatcher"));
    }
    void TearDown() override {
        if (!connection) return;
        connection->unregisterObject("/StatusNotifierWatcher");
        connection.reset();
        QDBusConnection::disconnectFromBus("tray-test-watcher");
    }
    [[nodiscard]] QProcessEnvironment environment() const {
        QProcessEnvironment env = display.environment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        return env;
    }
    void save_close_to_tray(const Profile& profile, bool on) {
        platform::Settings settings;
        settings.close_to_tray = on;
        ASSERT_TRUE(platform::save_settings(platform::settings_path(profile.home() / "config"), settings));
    }
    // Waits until the program shows its main window and its item has registered; the item's bus name.
    std::optional<QString> wait_for_window_and_item(const Program& program) {
        eventually([&] {
            return (program_windows(display.name(), program).main && !watcher.items().isEmpty()) ||
                   !program.running();
        });
        if (watcher.items().isEmpty() || !program_windows(display.name(), program).main) return std::nullopt;
        return watcher.items().front();
    }
    bool activate(const QString& item) {
        return !bus_call(bus.address(), item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
                         {"0", "0"})
                    .empty();
    }
    // The ids of the menu's labelled items, in order (separators have no label).
    std::vector<int> menu_items(const QString& item) {
        const std::string menu =
            bus_call(bus.address(), item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
                     {"org.kde.StatusNotifierItem", "Menu"});
        const auto path = QRegularExpression("'(/[^']*)'").match(QString::fromStdString(menu));
        last_answer = menu;
        if (!path.hasMatch()) return {};
        menu_path = path.captured(1);
        const QString layout = QString::fromStdString(
            bus_call(bus.address(), item, menu_path, "com.canonical.dbusmenu.GetLayout", {"0", "-1", "[]"}));
        last_answer = layout.toStdString();
        std::vector<int> ids;
        auto entries = QRegularExpression(R"(<\((\d+), \{([^}]*)\})").globalMatch(layout);
        while (entries.hasNext()) {
            const auto entry = entries.next();
            if (entry.captured(2).contains("'label'")) ids.push_back(entry.captured(1).toInt());
        }
        return ids;
    }
    bool click_menu_item(const QString& item, int id) {
        return !bus_call(bus.address(), item, menu_path, "com.canonical.dbusmenu.Event",
                         {QString::number(id), "clicked", "<0>", "0"})
                    .empty();
    }

    XDisplay display;
    PrivateBus bus;
    StatusNotifierWatcher watcher;
    std::optional<QDBusConnection> connection;
    QString menu_path;
    std::string last_answer;  // the last answer read, shown when it does not read as expected
};

TEST_F(TrayStatusNotifierTest, WithoutCloseToTrayClosingTheWindowQuits) {
    Profile profile;
    save_close_to_tray(profile, false);
    Program program(profile, {}, environment());
    const auto item = wait_for_window_and_item(program);
    ASSERT_TRUE(item) << program.standard_error() << profile.log_text();
    // Its icon is on the bus: no window of an XEmbed icon.
    EXPECT_FALSE(program_windows(display.name(), program).icon);
    ASSERT_TRUE(program_windows(display.name(), program).main);
    ASSERT_TRUE(fs::exists(profile.socket_path()));
    ASSERT_TRUE(close_and_wait_for_the_quit(display.name(), program, profile.socket_path()))
        << profile.log_text();
    EXPECT_EQ(program.wait_for_exit(5s), 0) << profile.log_text();
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_EQ(program.standard_error(), "");
}

TEST_F(TrayStatusNotifierTest,
       WithCloseToTrayTheWindowHidesAndTheItemAndItsMenuBringItBackAndQuitEndsTheProgram) {
    Profile profile;
    save_close_to_tray(profile, true);
    Program program(profile, {"tavix://settings"}, environment());
    const auto item = wait_for_window_and_item(program);
    ASSERT_TRUE(item) << program.standard_error() << profile.log_text();
    const QRect frame = window_geometry(display.name(), *program_windows(display.name(), program).main);
    const QImage before = settings_page_of(display.name(), frame);
    ASSERT_FALSE(before.isNull()) << "the settings page was never drawn";
    const auto shown = [&] { return program_windows(display.name(), program).main.has_value(); };
    ASSERT_TRUE(close_main_window(display.name(), program));
    EXPECT_TRUE(program.running());

    ASSERT_TRUE(activate(*item));
    ASSERT_TRUE(eventually(shown, 10s)) << "Activate did not show the window";
    ASSERT_TRUE(close_main_window(display.name(), program));

    const auto items = menu_items(*item);
    ASSERT_EQ(items.size(), 2u) << "Show and Quit: " << last_answer;
    ASSERT_TRUE(click_menu_item(*item, items.front()));
    ASSERT_TRUE(eventually(shown, 10s)) << "the menu's Show did not show the window";
    const auto main = program_windows(display.name(), program).main;
    ASSERT_TRUE(main);
    EXPECT_TRUE(comes_back_as(display.name(), window_geometry(display.name(), *main), before, "shown-again"));

    ASSERT_TRUE(click_menu_item(*item, items.back()));
    EXPECT_EQ(program.wait_for_exit(10s), 0) << profile.log_text();
    EXPECT_FALSE(fs::exists(profile.socket_path()));
    EXPECT_EQ(program.standard_error(), "");
}

}  // namespace
}  // namespace process_tests
