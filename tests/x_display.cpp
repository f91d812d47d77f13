#include "x_display.h"

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QStandardPaths>
#include <cstdlib>
#include <cstring>

#include "pictures.h"

namespace process_tests {

XDisplay::XDisplay() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    // A number of this test's own rather than the lowest free one, so that the servers of tests side by side
    // do not meet on one number as one stops and the next starts. A number another server holds makes this
    // one exit: the next is tried.
    for (int attempt = 0; attempt < 16 && name_.empty(); ++attempt) {
        const QString number = QString::number(100 + (static_cast<int>(::getpid()) * 16 + attempt) % 30000);
        server_ = std::make_unique<QProcess>();
        // -displayfd writes the number to our stdout once the server serves. -noreset: otherwise each time
        // its last client leaves (an xdotool run, say) the server resets and drops a connection still in
        // its handshake, and the program under test ends with "could not connect to display".
        server_->start(program, {":" + number, "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen",
                                 "0", "1280x800x24"});
        if (!server_->waitForStarted()) return;
        while (!server_->canReadLine()) {
            if (!server_->waitForReadyRead(30000)) break;
        }
        if (server_->readLine().trimmed() == number.toUtf8()) name_ = ":" + number.toStdString();
    }
}

XDisplay::~XDisplay() {
    if (!server_ || server_->state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(server_->processId()), SIGTERM);
    if (!server_->waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(server_->processId()), SIGKILL);
        server_->waitForFinished(10000);
    }
}

QProcessEnvironment XDisplay::environment(QProcessEnvironment env) const {
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(name_));
    return env;
}

bool have_program(const char* program) {
    return !QStandardPaths::findExecutable(QString::fromUtf8(program)).isEmpty();
}

std::optional<QByteArray> run_x_client(const std::string& display, const QString& program,
                                       const QStringList& args) {
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", QString::fromStdString(display));
    client.setProcessEnvironment(env);
    client.start(program, args);
    if (!client.waitForFinished(20000) || client.exitStatus() != QProcess::NormalExit ||
        client.exitCode() != 0)
        return std::nullopt;
    return client.readAllStandardOutput();
}

std::vector<unsigned long> windows_of(const std::string& display, qint64 pid) {
    const QByteArray found =
        run_x_client(display, "xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid)})
            .value_or(QByteArray());
    std::vector<unsigned long> ids;
    for (const QByteArray& line : found.split('\n')) {
        bool ok = false;
        const unsigned long id = line.trimmed().toULong(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

std::optional<ShownWindow> wait_for_wide_window(const std::string& display, const Program& program,
                                                int min_width) {
    std::vector<unsigned long> windows;
    eventually([&] {
        windows = windows_of(display, program.pid());
        return !windows.empty() || !program.running();
    });
    if (windows.empty()) return std::nullopt;
    ShownWindow shown{.id = windows.front()};
    if (!eventually([&] {
            shown.frame = window_geometry(display, shown.id);
            return shown.frame.width() > min_width;
        }))
        return std::nullopt;
    return shown;
}

std::vector<unsigned long> wait_for_windows(const std::string& display, const Program& program,
                                            const Profile& profile) {
    std::vector<unsigned long> windows;
    eventually([&] {
        windows = windows_of(display, program.pid());
        return !windows.empty() || !program.running();
    });
    if (windows.empty()) return {};
    if (!eventually([&] { return profile.log_text().find("no tray icon") != std::string::npos; })) return {};
    return windows;
}

bool xdotool(const std::string& display, const QStringList& args) {
    return run_x_client(display, "xdotool", args).has_value();
}

bool quit_from_window(const std::string& display, const Program& program, QuitBy how) {
    const auto windows = windows_of(display, program.pid());
    if (windows.empty()) return true;
    for (const unsigned long window : windows) {
        if (how == QuitBy::WindowClose) {
            if (!send_close_request(display, window)) return false;
        } else {
            const QString id = QString::number(window);
            if (!xdotool(display, {"windowfocus", "--sync", id}) || !xdotool(display, {"key", "ctrl+q"}))
                return false;
            break;
        }
    }
    return eventually([&] { return windows_of(display, program.pid()).empty(); }, kAnswerLimit);
}

bool close_and_wait_for_the_quit(const std::string& display, const Program& program,
                                 const std::filesystem::path& socket) {
    for (const unsigned long window : windows_of(display, program.pid())) {
        if (!send_close_request(display, window)) return false;
    }
    return eventually([&] { return !program.running() || !std::filesystem::exists(socket); }, kAnswerLimit);
}

bool send_close_request(const std::string& display, unsigned long window) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return value;
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    // A round trip before the hang-up: a request still unread when its connection closes can be lost, and
    // on a loaded machine most were.
    auto* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool sent = focus != nullptr;
    std::free(focus);
    xcb_disconnect(connection);
    return sent;
}

std::optional<QByteArray> xdotool_output(const std::string& display, const QStringList& args) {
    return run_x_client(display, "xdotool", args);
}

QRect window_geometry(const std::string& display, unsigned long window) {
    const auto shell = xdotool_output(display, {"getwindowgeometry", "--shell", QString::number(window)});
    if (!shell) return {};
    QRect rect;
    for (const QByteArray& line : shell->split('\n')) {
        const auto value = [&](const char* key) {
            return line.mid(static_cast<int>(std::strlen(key))).toInt();
        };
        if (line.startsWith("X=")) rect.moveLeft(value("X="));
        if (line.startsWith("Y=")) rect.moveTop(value("Y="));
        if (line.startsWith("WIDTH=")) rect.setWidth(value("WIDTH="));
        if (line.startsWith("HEIGHT=")) rect.setHeight(value("HEIGHT="));
    }
    return rect;
}

QImage grab_screen(const std::string& display) {
    // Straight from the server: a tool that encodes a PNG takes most of a second a look.
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    QImage image;
    if (!xcb_connection_has_error(connection)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        auto* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
                          screen->height_in_pixels, ~std::uint32_t{0}),
            nullptr);
        // A 24-bit screen comes as 32 bits a pixel, blue first, as QImage's RGB32 keeps it.
        if (reply != nullptr && reply->depth == 24 &&
            xcb_get_image_data_length(reply) == screen->width_in_pixels * screen->height_in_pixels * 4) {
            image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                           QImage::Format_RGB32)
                        .copy();
        }
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

QImage wait_for_screen(const std::string& display, const std::function<bool(const QImage&)>& shows,
                       const QRect& area, std::chrono::milliseconds still, std::chrono::milliseconds limit) {
    return wait_for_state(display, shows, area, still, limit).shown;
}

ScreenWait wait_for_state(const std::string& display, const std::function<bool(const QImage&)>& shows,
                          const QRect& area, std::chrono::milliseconds still,
                          std::chrono::milliseconds limit) {
    ScreenWait wait;
    if (!eventually(
            [&] {
                wait.last = grab_screen(display);
                return !wait.last.isNull() && shows(wait.last);
            },
            limit))
        return wait;
    const QImage settled = wait_for_still_area(display, area, still);
    if (!settled.isNull()) wait.last = settled;
    // What it shows is checked again on the settled screen: a fade can pass through it on its way.
    if (!settled.isNull() && shows(settled)) wait.shown = settled;
    return wait;
}

::testing::AssertionResult act_and_see(const std::string& display, const std::function<bool()>& action,
                                       const std::function<bool(const QImage&)>& shows, const QRect& area,
                                       std::chrono::milliseconds still, std::string_view name,
                                       QImage& screen) {
    const QImage before = grab_screen(display);
    if (before.isNull()) return ::testing::AssertionFailure() << name << ": the screen could not be read";
    if (shows(before))
        return ::testing::AssertionFailure() << name << ": the screen showed it before the action"
                                             << keep_picture(before, std::string(name) + "-before");
    if (!action()) return ::testing::AssertionFailure() << name << ": the action could not be made";
    const ScreenWait wait = wait_for_state(display, shows, area, still);
    if (wait.shown.isNull())
        return ::testing::AssertionFailure()
               << name << ": the screen never showed it" << keep_before_and_seen(before, wait.last, name);
    screen = wait.shown;
    return ::testing::AssertionSuccess();
}

QImage wait_for_still_area(const std::string& display, const QRect& area, std::chrono::milliseconds still,
                           const QImage& before) {
    const QImage earlier = before.isNull() ? QImage() : before.copy(area);
    bool changed = before.isNull();
    QImage last;
    QImage screen;
    auto still_since = std::chrono::steady_clock::now();
    const bool seen = eventually(
        [&] {
            const QImage now = grab_screen(display);
            if (now.isNull()) return false;
            const QImage part = now.copy(area);
            changed = changed || part != earlier;
            if (!changed || part != last) {
                last = part;
                still_since = std::chrono::steady_clock::now();
                return false;
            }
            screen = now;
            return std::chrono::steady_clock::now() - still_since >= still;
        },
        std::chrono::seconds(30));
    return seen ? screen : QImage();
}

}  // namespace process_tests
