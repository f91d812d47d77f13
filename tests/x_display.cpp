/*
 * Runs a private Xvfb server for a test, drives the program's windows on it and looks at what they
 * draw. An XDisplay starts the server and lends its number to the program's environment; the free
 * functions take that display name and reach the server either through a short xdotool run or over
 * an xcb connection of their own, closed before they return. Waiting goes through eventually(),
 * which polls a condition, so a window, a redraw or a quit is looked for again rather than slept
 * for. Typing checks the keymap first, and the screen helpers build on one grab: wait for a state,
 * wait for it to settle, check it again. The keep_ functions save what a failed test saw and
 * return text for its message.
 */
#include "x_display.h"

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QStandardPaths>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "pictures.h"

namespace process_tests {
namespace {

// The id the server gives `name`. The 0 asks for the atom to be made when no client has named it
// yet, so NONE comes back only when the request itself failed.
xcb_atom_t atom_of(xcb_connection_t* connection, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    // xcb hands each reply over as malloc'd memory the caller must free; free takes the null of a
    // failed request too, so no check is needed here or in the functions below.
    std::free(reply);
    return value;
}

// The name in the reply has no closing nul, so it is built from its pointer and its length. An
// atom the server does not know gives "?".
std::string atom_name(xcb_connection_t* connection, xcb_atom_t atom) {
    auto* reply = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    std::string name = reply ? std::string(xcb_get_atom_name_name(reply),
                                           static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)))
                             : "?";
    std::free(reply);
    return name;
}

// The values of `property` on `window`, 32 bits each; none when it is unset or of another format.
std::vector<std::uint32_t> numbers_of(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t property) {
    // The 64 counts 32-bit units, so at most the first 64 values are read.
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 64),
        nullptr);
    std::vector<std::uint32_t> values;
    // The format is the property's own and not the reader's choice: reading 8-bit text as 32-bit
    // numbers would give nonsense, so any other format counts as no values.
    if (reply != nullptr && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // The length is in bytes at format 32 as well: 8 bytes are 2 values.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

// The text of `property` on `window`, its parts apart by "/"; empty when it is unset.
std::string text_of(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
    // 256 units of 4 bytes: a text longer than 1024 bytes is cut there.
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
        nullptr);
    std::string text;
    if (reply != nullptr && reply->format == 8) {
        text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        while (!text.empty() && text.back() == '\0') text.pop_back();
        // The closing nuls went first, so only those between parts are left to turn: the bytes
        // "tavix\0Tavix\0" read "tavix/Tavix", without a slash at the end.
        for (char& c : text) {
            if (c == '\0') c = '/';
        }
    }
    std::free(reply);
    return text;
}

// `window` and every window below it, parents first.
void add_tree(xcb_connection_t* connection, xcb_window_t window, std::vector<xcb_window_t>& windows) {
    windows.push_back(window);
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
    // A window can be destroyed while the walk is under way. It stays in the list, and its
    // children are left out.
    if (tree == nullptr) return;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) add_tree(connection, children[i], windows);
    std::free(tree);
}

// One line: the window's id, where it is on the screen, its map state, its type, class and name.
std::string window_line(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window) {
    // Each part is a request of its own, and the window may vanish between two of them, so each
    // reply is checked and a missing one leaves its part out instead of ending the line.
    std::ostringstream line;
    line << window << " (0x" << std::hex << window << std::dec << ")";
    auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    // A window's geometry gives its place relative to its parent. Translating its own corner (0,
    // 0) to the root gives the place on the screen, however deep the window sits.
    auto* origin = xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, root, 0, 0), nullptr);
    if (geometry != nullptr && origin != nullptr)
        line << " " << geometry->width << "x" << geometry->height << "+" << origin->dst_x << "+"
             << origin->dst_y;
    std::free(geometry);
    std::free(origin);
    auto* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes != nullptr) {
        static constexpr const char* kMapStates[] = {"unmapped", "unviewable", "viewable"};
        // The map state indexes the table, so a value past its three names must be caught before
        // the lookup.
        line << " " << (attributes->map_state < 3 ? kMapStates[attributes->map_state] : "?")
             << (attributes->override_redirect ? " override-redirect" : "");
    } else {
        line << " gone";
    }
    std::free(attributes);
    // The property is a list, in which a program may name several types by preference; they are
    // printed in its order.
    for (const std::uint32_t type :
         numbers_of(connection, window, atom_of(connection, "_NET_WM_WINDOW_TYPE")))
        line << " " << atom_name(connection, type);
    line << " class=\"" << text_of(connection, window, XCB_ATOM_WM_CLASS) << "\" name=\""
         << text_of(connection, window, atom_of(connection, "_NET_WM_NAME")) << "\"";
    return line.str();
}

// Words for the status of a grab request. The success text holds only because keep_x_state lets go
// of each grab right after asking for it.
const char* grab_answer(std::uint8_t status) {
    switch (status) {
        case XCB_GRAB_STATUS_SUCCESS:
            return "free (a grab of the test's own was granted, then let go)";
        case XCB_GRAB_STATUS_ALREADY_GRABBED:
            return "grabbed by a client";
        case XCB_GRAB_STATUS_FROZEN:
            return "frozen by a client's grab";
        default:
            return "not grabbable now (invalid time or not viewable)";
    }
}

}  // namespace

XDisplay::XDisplay() : XDisplay(QSize(1280, 800)) {}

// On failure the constructor throws nothing and leaves name_ empty: when Xvfb is not installed,
// cannot be started, or takes none of the numbers tried.
XDisplay::XDisplay(QSize screen) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    // A number of this test's own rather than the lowest free one, so that the servers of tests side by side
    // do not meet on one number as one stops and the next starts. A number another server holds makes this
    // one exit: the next is tried.
    for (int attempt = 0; attempt < 16 && name_.empty(); ++attempt) {
        // Each process id has a block of 16 numbers: id 2000 gives 32000 % 30000 = 2000, so
        // displays :2100 to :2115. The blocks repeat every 1875 ids, and the retries cover such a
        // meeting. A second XDisplay in the same process starts at the same number and moves on to
        // the next while the first one runs.
        const QString number = QString::number(100 + (static_cast<int>(::getpid()) * 16 + attempt) % 30000);
        server_ = std::make_unique<QProcess>();
        // Set up before start(), so that the server is tied to the test from its first moment.
        end_with_the_test(*server_);
        // -displayfd writes the number to our stdout once the server serves. -noreset: otherwise each time
        // its last client leaves (an xdotool run, say) the server resets and drops a connection still in
        // its handshake, and the program under test ends with "could not connect to display".
        server_->start(program, {":" + number, "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen",
                                 "0", QString("%1x%2x24").arg(screen.width()).arg(screen.height())});
        if (!server_->waitForStarted()) return;
        // The number may arrive in pieces, so reading waits for a whole line. The wait ends early
        // when the server exits, as it does on a taken number, or after 30 s without output.
        while (!server_->canReadLine()) {
            if (!server_->waitForReadyRead(30000)) break;
        }
        // After a failed wait the line is empty or cut short and does not match, so name_ stays
        // empty and the loop tries the next number. The next attempt replaces server_, and
        // QProcess's destructor kills a server that still runs.
        if (server_->readLine().trimmed() == number.toUtf8()) name_ = ":" + number.toStdString();
    }
}

XDisplay::~XDisplay() {
    // No server was made, or the last one tried has already exited: there is no process to signal.
    if (!server_ || server_->state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(server_->processId()), SIGTERM);
    // Asked to end with SIGTERM, the server can remove its lock file and socket; SIGKILL gives it
    // no such chance, so it comes only after 10 s. The wait after it reaps the process before the
    // QProcess goes.
    if (!server_->waitForFinished(10000)) {
        ::kill(static_cast<pid_t>(server_->processId()), SIGKILL);
        server_->waitForFinished(10000);
    }
}

QProcessEnvironment XDisplay::environment(QProcessEnvironment env) const {
    // These replace whatever `env` held under the two names, so the program opens its windows on
    // this server even if the caller's environment names another display or platform.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", QString::fromStdString(name_));
    return env;
}

// The client's output, or nothing when it could not start, ran longer than 20 s, crashed or exited
// with a code other than 0. An empty output is still an answer, which is why the result is
// optional. A client still running at the limit is killed as the QProcess goes out of scope.
std::optional<QByteArray> run_x_client(const std::string& display, const QString& program,
                                       const QStringList& args) {
    QProcess client;
    end_with_the_test(client);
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
    // --all asks for windows that meet both conditions, visible and of this process; xdotool's
    // default is either one. A search that finds nothing and one that fails both end as an empty
    // list here, so callers cannot tell them apart.
    const QByteArray found =
        run_x_client(display, "xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid)})
            .value_or(QByteArray());
    std::vector<unsigned long> ids;
    for (const QByteArray& line : found.split('\n')) {
        bool ok = false;
        // The output ends with a line break, so the split leaves an empty last piece; it is no
        // number and is skipped.
        const unsigned long id = line.trimmed().toULong(&ok);
        if (ok) ids.push_back(id);
    }
    return ids;
}

// Waits twice: for a first window, then for that window to be wider than `min_width`. A width
// equal to it is not enough.
std::optional<ShownWindow> wait_for_wide_window(const std::string& display, const Program& program,
                                                int min_width) {
    std::vector<unsigned long> windows;
    eventually([&] {
        windows = windows_of(display, program.pid());
        // A program that has ended will show no window, so its end stops the wait at once. What
        // was found decides afterwards, not which condition ended the wait.
        return !windows.empty() || !program.running();
    });
    if (windows.empty()) return std::nullopt;
    ShownWindow shown{.id = windows.front()};
    if (!eventually([&] {
            // The frame is kept from the same look that passed the test, so the caller gets the
            // geometry that was wide enough. A failed look gives a width of 0 and is tried again.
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
    // A visible window is not enough: the log line must be there too, so that a caller that goes
    // on to close the window meets a program that has already settled that it has no tray. When
    // the line never comes the answer is empty, as if there were no window.
    if (!eventually([&] { return profile.log_text().find("no tray icon") != std::string::npos; })) return {};
    return windows;
}

bool xdotool(const std::string& display, const QStringList& args) {
    return run_x_client(display, "xdotool", args).has_value();
}

// The keysyms that one key gives, alone or with Shift. Nothing means the keymap could not be read,
// which type_text reports differently from a character that is missing.
std::optional<std::set<std::uint32_t>> keysyms_on_keys(const std::string& display) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto count = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
    auto* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    std::optional<std::set<std::uint32_t>> keysyms;
    if (mapping != nullptr) {
        keysyms.emplace();
        const xcb_keysym_t* all = xcb_get_keyboard_mapping_keysyms(mapping);
        // The reply is one flat array with the same number of places for each key: with 7 places a
        // key, the Shift level of the third key is at 2 * 7 + 1 = 15.
        const int per_key = mapping->keysyms_per_keycode;
        // A key's first two keysyms: the first group's, alone and with Shift.
        for (int key = 0; key < count; ++key) {
            // A keymap may have a single place for each key; without the min, level 1 would then
            // read the next key's keysym, and past the array for the last key.
            for (int level = 0; level < std::min(per_key, 2); ++level) {
                // 0 is X's mark for a place that holds no keysym.
                if (const xcb_keysym_t keysym = all[key * per_key + level]; keysym != 0)
                    keysyms->insert(keysym);
            }
        }
    }
    std::free(mapping);
    xcb_disconnect(connection);
    return keysyms;
}

// The number the keymap would hold for `character`: 'í' (U+00ED) is 0xed, '€' (U+20AC) is
// 0x010020ac. Line break and tab are named first because their keys carry keysyms of their own
// outside both rules.
std::uint32_t keysym_of(char32_t character) {
    if (character == U'\n') return 0xff0d;  // Return
    if (character == U'\t') return 0xff09;  // Tab
    // Latin-1's printable characters are their own keysyms; any other has the Unicode keysym.
    if ((character >= 0x20 && character <= 0x7e) || (character >= 0xa0 && character <= 0xff))
        return character;
    return 0x01000000 | character;
}

// All of `text` is checked before any of it is typed, so a refusal leaves the program's input
// untouched. It also fails the running test, so a caller need not report it again. With `window` 0
// the keys go to whatever has the keyboard focus.
bool type_text(const std::string& display, const QString& text, unsigned long window) {
    const auto keysyms = keysyms_on_keys(display);
    if (!keysyms) {
        ADD_FAILURE() << "the keymap of display " << display << " could not be read";
        return false;
    }
    // In UCS-4 a character outside the basic plane is one value; as QString's UTF-16 it would be
    // two halves, neither of them on a key.
    for (const char32_t character : text.toUcs4()) {
        if (keysyms->contains(keysym_of(character))) continue;
        char code[16];
        // At least four digits, so U+00ED keeps its zeros; the longest, U+10FFFF, takes 9 bytes
        // with its nul.
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
        ADD_FAILURE()
            << "\"" << text.toStdString() << "\" was not typed: '"
            << QString::fromUcs4(&character, 1).toStdString() << "' (" << code
            << ") is on no key of the keymap of display " << display
            << ", alone or with Shift. xdotool would bind it to a spare key for that one press and put "
               "the keymap back, and a program that reads the keymap late or early loses it. Type what "
               "the keymap holds (the palette folds accents), or give the display a keymap that holds it "
               "before the program starts.";
        return false;
    }
    // The delay is in milliseconds between keystrokes.
    QStringList args{"type", "--delay", "50"};
    if (window != 0) args += {"--window", QString::number(window)};
    args += text;
    return xdotool(display, args);
}

// True means that the program shows no window any more, not that its process has ended: a test
// that needs the exit waits for it separately. With no window to begin with, nothing is sent and
// the answer is true at once.
bool quit_from_window(const std::string& display, const Program& program, QuitBy how) {
    const auto windows = windows_of(display, program.pid());
    if (windows.empty()) return true;
    for (const unsigned long window : windows) {
        if (how == QuitBy::WindowClose) {
            if (!send_close_request(display, window)) return false;
        } else {
            const QString id = QString::number(window);
            // The key press names no window and goes to the one with the focus, so --sync must
            // first wait until the focus has really moved.
            if (!xdotool(display, {"windowfocus", "--sync", id}) || !xdotool(display, {"key", "ctrl+q"}))
                return false;
            // Ctrl+Q is pressed in the first window alone, whereas a close request goes to each
            // window.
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
    // Either sign is enough: the process has ended, or its socket file is gone. Unlike
    // quit_from_window, this still waits when there was no window to close.
    return eventually([&] { return !program.running() || !std::filesystem::exists(socket); }, kAnswerLimit);
}

// Tells whether the program has worked through the input sent before this call. A mark is painted
// over its window from outside, an exposure is queued behind that input, and the mark disappearing
// shows that the program got as far as the exposure and drew.
bool drawn_after_input(const std::string& display, unsigned long window, std::chrono::milliseconds limit) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    const auto id = static_cast<xcb_window_t>(window);
    auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr);
    if (geometry == nullptr) {
        xcb_disconnect(connection);
        return false;
    }
    // The window's top right corner: its title bar, which only a frame of the whole window draws again.
    constexpr std::uint16_t kSide = 4;
    // Magenta, so that it stands apart from what the title bar draws there: a frame with this same
    // colour in the corner would look like no frame at all.
    constexpr std::uint32_t kMark = 0xff00ff;
    // In the window's own coordinates: a window 1280 wide is marked at x 1272 to 1275 and y 2 to
    // 5.
    const xcb_rectangle_t corner{static_cast<int16_t>(geometry->width - 2 * kSide), 2, kSide, kSide};
    std::free(geometry);
    const xcb_gcontext_t gc = xcb_generate_id(connection);
    xcb_create_gc(connection, gc, id, XCB_GC_FOREGROUND, &kMark);
    // The mark must go ahead of the exposure. The server takes one connection's requests in order,
    // so the program cannot redraw for the exposure before the mark is there; the other way round,
    // the mark could land on the finished frame and stay.
    xcb_poly_fill_rectangle(connection, id, gc, 1, &corner);
    xcb_free_gc(connection, gc);
    // An exposure sent now reaches the program behind every input the server gave it before.
    xcb_expose_event_t expose{};
    expose.response_type = XCB_EXPOSE;
    expose.window = id;
    expose.x = static_cast<uint16_t>(corner.x);
    expose.y = static_cast<uint16_t>(corner.y);
    expose.width = corner.width;
    expose.height = corner.height;
    xcb_send_event(connection, 0, id, XCB_EVENT_MASK_EXPOSURE, reinterpret_cast<const char*>(&expose));
    const auto marked = [&] {
        auto* image = xcb_get_image_reply(connection,
                                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, id, corner.x,
                                                        corner.y, kSide, kSide, ~std::uint32_t{0}),
                                          nullptr);
        // A failed read counts as still marked, so a window that cannot be read runs into the
        // limit and gives false, never a frame that was not seen.
        bool mark = true;
        if (image != nullptr && xcb_get_image_data_length(image) >= 4) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, xcb_get_image_data(image), 4);
            // Just the first of the 16 pixels is compared, without its top byte, which carries no
            // colour: 0xffff00ff and 0x00ff00ff both count as the mark.
            mark = (pixel & 0xffffff) == kMark;
        }
        std::free(image);
        return mark;
    };
    const bool drawn = eventually([&] { return !marked(); }, limit);
    xcb_disconnect(connection);
    return drawn;
}

// A time by which the input had been read. The clock is taken after the redraw was seen, so the
// reading itself lies somewhat earlier, by up to the drawing and one poll.
std::optional<std::chrono::steady_clock::time_point> input_read_by(const std::string& display,
                                                                   unsigned long window,
                                                                   std::chrono::milliseconds limit) {
    if (!drawn_after_input(display, window, limit)) return std::nullopt;
    return std::chrono::steady_clock::now();
}

// With a length of 5 s and a moment 2.5 s after `began`, this gives "2.5 s into its 5 s". A moment
// before `began` comes out negative.
std::string Countdown::into(std::chrono::steady_clock::time_point moment) const {
    std::ostringstream out;
    out << std::chrono::duration<double>(moment - began).count() << " s into its "
        << std::chrono::duration<double>(length).count() << " s";
    return out.str();
}

// Asks a window to close as a window manager would, which leaves the program free to answer in its
// own way. True means that the server has handled the request, not that the window closed.
bool send_close_request(const std::string& display, unsigned long window) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom_of(connection, "WM_PROTOCOLS");
    event.data.data32[0] = atom_of(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask X delivers the event to the client that created the window,
    // whatever events that client selected.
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

// Writes the focus, the pointer, the grabs and the program's windows to a text file, and returns
// its path on a line of its own, ready to be appended to a failure message.
std::string keep_x_state(const std::string& display, qint64 pid, std::string_view name) {
    const std::filesystem::path path = test_output_folder() / (std::string(name) + ".txt");
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return "\n  (the X server could not be reached for " + path.string() + ")";
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    std::ostringstream out;
    std::vector<xcb_window_t> all;
    add_tree(connection, root, all);
    std::vector<xcb_window_t> programs;
    const xcb_atom_t pid_atom = atom_of(connection, "_NET_WM_PID");
    for (const xcb_window_t window : all) {
        const auto owner = numbers_of(connection, window, pid_atom);
        // The program's windows are found by the process id they state about themselves, so one
        // without _NET_WM_PID is missing from the list.
        if (!owner.empty() && owner.front() == static_cast<std::uint32_t>(pid)) programs.push_back(window);
    }
    const auto whose = [&](xcb_window_t window) {
        // The focus can be one of two special values that are not windows; they are answered
        // before window_line would ask the server about them.
        if (window == XCB_NONE) return std::string("none");
        if (window == XCB_INPUT_FOCUS_POINTER_ROOT) return std::string("pointer root");
        const bool own = std::find(programs.begin(), programs.end(), window) != programs.end();
        return window_line(connection, root, window) + (own ? " [the program's]" : "") +
               (window == root ? " [root]" : "");
    };

    auto* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    out << "keyboard focus: " << (focus ? whose(focus->focus) : "?") << "\n";
    std::free(focus);
    // The pointer, down to the deepest window under it.
    auto* pointer = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr);
    if (pointer != nullptr) {
        out << "pointer: " << pointer->root_x << "," << pointer->root_y << " buttons and keys held 0x"
            << std::hex << pointer->mask << std::dec << "\n";
        // Each answer names just the child directly under the pointer, so the question is repeated
        // one level down until there is none. A window that vanishes on the way gives no reply and
        // ends the walk too.
        for (xcb_window_t under = pointer->child; under != XCB_NONE;) {
            out << "  under it: " << whose(under) << "\n";
            auto* deeper = xcb_query_pointer_reply(connection, xcb_query_pointer(connection, under), nullptr);
            under = deeper ? deeper->child : xcb_window_t{XCB_NONE};
            std::free(deeper);
        }
    }
    std::free(pointer);
    // X tells no one who holds a grab; a grab of our own, let go at once, tells whether someone does.
    auto* pointer_grab =
        xcb_grab_pointer_reply(connection,
                               xcb_grab_pointer(connection, 0, root, 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr);
    out << "pointer grab: " << (pointer_grab ? grab_answer(pointer_grab->status) : "?") << "\n";
    std::free(pointer_grab);
    // Letting go without holding a grab does nothing and leaves another client's grab alone, so
    // this needs no look at the status.
    xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
    // The keyboard comes after the focus was read, because a keyboard grab makes the server send
    // focus events to the windows concerned.
    auto* keyboard_grab = xcb_grab_keyboard_reply(
        connection,
        xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr);
    out << "keyboard grab: " << (keyboard_grab ? grab_answer(keyboard_grab->status) : "?") << "\n";
    std::free(keyboard_grab);
    xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
    out << "windows of process " << pid << ":\n";
    for (const xcb_window_t window : programs) out << "  " << window_line(connection, root, window) << "\n";
    xcb_disconnect(connection);

    // The stream is a temporary, so the file is written out and closed by the end of this
    // statement, before its path is handed on.
    std::ofstream(path) << out.str();
    return "\n  " + path.string();
}

// Three records of one moment under one name: "stuck" gives "stuck-screen", "stuck-x" and
// "stuck-threads". The text joins where each was kept.
std::string keep_program_state(const std::string& display, const Program& program, std::string_view name) {
    const std::string prefix(name);
    return keep_picture(grab_screen(display), prefix + "-screen") +
           keep_x_state(display, program.pid(), prefix + "-x") +
           keep_backtraces(program.pid(), prefix + "-threads");
}

// Reads the KEY=value lines that xdotool prints for a shell; lines with other keys are passed
// over. When the window is gone the rectangle is null, with width and height 0.
QRect window_geometry(const std::string& display, unsigned long window) {
    const auto shell = xdotool_output(display, {"getwindowgeometry", "--shell", QString::number(window)});
    if (!shell) return {};
    QRect rect;
    for (const QByteArray& line : shell->split('\n')) {
        const auto value = [&](const char* key) {
            return line.mid(static_cast<int>(std::strlen(key))).toInt();
        };
        // Moving an edge keeps the size and setting the size keeps the left and top edges, so the
        // lines may come in any order. setLeft would change the width instead.
        if (line.startsWith("X=")) rect.moveLeft(value("X="));
        if (line.startsWith("Y=")) rect.moveTop(value("Y="));
        if (line.startsWith("WIDTH=")) rect.setWidth(value("WIDTH="));
        if (line.startsWith("HEIGHT=")) rect.setHeight(value("HEIGHT="));
    }
    return rect;
}

// The whole screen as it is now, or a null image when the server cannot be reached or its answer
// is not the expected 24-bit layout. At 1280 by 800 the data must be 1280 * 800 * 4 = 4096000
// bytes.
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
            // A QImage made from a buffer only borrows it. The copy gives it pixels of its own,
            // which must happen before the reply is freed below.
            image = QImage(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                           QImage::Format_RGB32)
                        .copy();
        }
        std::free(reply);
    }
    xcb_disconnect(connection);
    return image;
}

// For callers that need just the settled screen; it is null when the state was not reached, and
// the last screen seen is dropped.
QImage wait_for_screen(const std::string& display, const std::function<bool(const QImage&)>& shows,
                       const QRect& area, std::chrono::milliseconds still, std::chrono::milliseconds limit) {
    return wait_for_state(display, shows, area, still, limit).shown;
}

// First waits up to `limit` for a screen that `shows` accepts, then for `area` to stay unchanged
// for `still`. On success `shown` is set; either way `last` keeps the latest screen read, for a
// failure message.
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
    // Settling has a time limit of its own, so the whole call can last longer than `limit`.
    const QImage settled = wait_for_still_area(display, area, still);
    // When the area never came to rest, `last` stays the screen that first passed instead of
    // becoming a null one.
    if (!settled.isNull()) wait.last = settled;
    // What it shows is checked again on the settled screen: a fade can pass through it on its way.
    if (!settled.isNull() && shows(settled)) wait.shown = settled;
    return wait;
}

::testing::AssertionResult act_and_see(const std::string& display, const std::function<bool()>& action,
                                       const std::function<bool(const QImage&)>& shows, const QRect& area,
                                       std::chrono::milliseconds still, std::string_view name, QImage& screen,
                                       std::chrono::milliseconds limit) {
    // Taken before the action, this screen serves twice: to make sure the state is not there yet,
    // and as the "before" picture beside the last one seen if the action leads nowhere.
    const QImage before = grab_screen(display);
    if (before.isNull()) return ::testing::AssertionFailure() << name << ": the screen could not be read";
    if (shows(before))
        return ::testing::AssertionFailure()
               << name << ": the screen already showed, before the action, the state it should lead to, so "
               << "the action could not be seen to lead there"
               << keep_picture(before, std::string(name) + "-before");
    if (!action()) return ::testing::AssertionFailure() << name << ": the action could not be made";
    const ScreenWait wait = wait_for_state(display, shows, area, still, limit);
    // A null screen covers three endings: the state never came, it came and was gone once the area
    // settled, or the area never settled.
    if (wait.shown.isNull())
        return ::testing::AssertionFailure()
               << name << ": the screen never showed the state the action should lead to"
               << keep_before_and_seen(before, wait.last, name);
    // The caller's `screen` is written on success alone; after a failure it still holds what it
    // held.
    screen = wait.shown;
    return ::testing::AssertionSuccess();
}

// With a `before`, the area must first differ from it and then rest, so the stillness ahead of a
// late reaction does not count. Without one, rest alone is enough. The result is the whole screen,
// not just `area`, or null after 30 s.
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
            // A failed look is skipped: it neither restarts the clock nor counts as a change.
            if (now.isNull()) return false;
            const QImage part = now.copy(area);
            // Once changed stays changed: an area that returns to its earlier look, such as a
            // blink, can still come to rest there.
            changed = changed || part != earlier;
            // The clock restarts at each look until the first change, and then at each new
            // picture. With `still` at 400 ms and a last change seen at 1000 ms, the first look at
            // 1400 ms or later ends the wait.
            if (!changed || part != last) {
                last = part;
                still_since = std::chrono::steady_clock::now();
                return false;
            }
            screen = now;
            return std::chrono::steady_clock::now() - still_since >= still;
        },
        std::chrono::seconds(30));
    // `screen` is also filled by looks that were not still for long enough, so at the time limit
    // it must not be returned.
    return seen ? screen : QImage();
}

}  // namespace process_tests
