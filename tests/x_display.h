#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "program.h"
#include "skips.h"

namespace process_tests {

// A private X server (Xvfb) on a display number of this test process's own; stopped by
// its process id. available() is false when Xvfb is not installed or did not start.
class XDisplay {
public:
    // A screen of 1280x800, or of `screen`'s size.
    XDisplay();
    explicit XDisplay(QSize screen);
    ~XDisplay();
    [[nodiscard]] bool available() const { return !name_.empty(); }
    // ":N"
    [[nodiscard]] const std::string& name() const { return name_; }
    // The server's process id.
    [[nodiscard]] qint64 pid() const { return server_ ? server_->processId() : 0; }
    // `env` with what puts a Qt program on this display.
    [[nodiscard]] QProcessEnvironment environment(QProcessEnvironment env = {}) const;

private:
    std::unique_ptr<QProcess> server_;
    std::string name_;
};

// The ids of the visible windows of process `pid`, found through their _NET_WM_PID.
std::vector<unsigned long> windows_of(const std::string& display, qint64 pid);

// The program's first window once it is on screen and wider than `min_width`; nothing when the program
// ended first or the window never came.
struct ShownWindow {
    unsigned long id = 0;
    QRect frame;
};
std::optional<ShownWindow> wait_for_wide_window(const std::string& display, const Program& program,
                                                int min_width);

// Waits until the program shows a window and has tried its tray (which comes before the window is set
// up); the program's windows, none when it ended or never showed one.
std::vector<unsigned long> wait_for_windows(const std::string& display, const Program& program,
                                            const Profile& profile);

// Runs xdotool with `args` against `display`; true when it succeeded.
bool xdotool(const std::string& display, const QStringList& args);

// The keysyms the keys of `display`'s keymap give alone or with Shift (in its first group); none when the
// keymap could not be read.
std::optional<std::set<std::uint32_t>> keysyms_on_keys(const std::string& display);
// The keysym that types `character`.
std::uint32_t keysym_of(char32_t character);

// The one way a process test types: `text` with xdotool, 50 ms a character, into the window that holds
// the keys, or sent to `window` when one is given; true when xdotool typed it. Refuses, failing the test
// with a message that names it, a character that no key of the display's keymap gives alone or with
// Shift: xdotool would bind it to a spare key for that one press and put the keymap back, so a program
// that reads the keymap late or early loses it, on a busy machine only.
bool type_text(const std::string& display, const QString& text, unsigned long window = 0);

// Waits until the program owning `window` has drawn a frame after reading every input sent to `display`
// before this call (a key, a click): a mark painted over a corner of the window is gone once the program,
// having read an exposure of that corner queued behind the input, has drawn it again. The screen then shows
// what the input led to, or the start of it (a scroll may still run); false when no frame came within
// `limit`.
bool drawn_after_input(const std::string& display, unsigned long window, std::chrono::milliseconds limit);

// The moment by which the program owning `window` had read every input sent to `display` before this call:
// when drawn_after_input saw its frame, so no earlier than the program read the last of it. None when no
// frame came within `limit`.
std::optional<std::chrono::steady_clock::time_point> input_read_by(const std::string& display,
                                                                   unsigned long window,
                                                                   std::chrono::milliseconds limit);

// A countdown of the program's that goes on by itself once its time is up, and keys pressed inside it. A
// check of what such a key leads to is fair only when the program had read the key with time to spare,
// however slowly the machine went: the count ends no earlier than its length after a moment taken before the
// key that started it. A key whose state is drawn inside the count needs kSpare left when it was read, for
// the frames; one that ends the count (a cancel) only kSpareToEnd, for the program's timer.
struct Countdown {
    static constexpr std::chrono::milliseconds kSpare{1000};
    static constexpr std::chrono::milliseconds kSpareToEnd{300};
    // How many counts a test starts before it gives up on a machine that never left time to spare.
    static constexpr int kTries = 3;
    std::chrono::steady_clock::time_point began;
    std::chrono::milliseconds length;
    // Whether a key the program had read by `read_by` came with `needed` to spare.
    [[nodiscard]] bool spare_at(std::chrono::steady_clock::time_point read_by,
                                std::chrono::milliseconds needed = kSpare) const {
        return began + length - read_by >= needed;
    }
    // For a message: how far into the count `moment` is.
    [[nodiscard]] std::string into(std::chrono::steady_clock::time_point moment) const;
};

// Runs xdotool or another X client against `display`; its standard output, none when it failed.
std::optional<QByteArray> run_x_client(const std::string& display, const QString& program,
                                       const QStringList& args);

// Sends the window the window manager's close request (WM_DELETE_WINDOW); true once the X server has
// answered a round trip made after it, so the request was read before the connection closed.
bool send_close_request(const std::string& display, unsigned long window);

// How long a request made once may take to be answered: far longer than a loaded machine needs to
// read it and act. Nothing is asked again meanwhile, so a request the program lets go by fails.
inline constexpr std::chrono::seconds kAnswerLimit{60};

// How a person ends the program from its window.
enum class QuitBy { WindowClose, CtrlQ };
// Ends the program so, once: a close request to each of its windows, or Ctrl+Q to the first; true once
// none is left on screen.
bool quit_from_window(const std::string& display, const Program& program, QuitBy how);

// Asks each of the program's windows to close, once, and waits until its quit begins, whose first step
// removes the instance socket at `socket` (or until it ended); true once it began. What the quit itself
// takes is then the caller's to time.
bool close_and_wait_for_the_quit(const std::string& display, const Program& program,
                                 const std::filesystem::path& socket);

// Runs xdotool with `args` on `display`; its standard output, or nothing when it failed.
std::optional<QByteArray> xdotool_output(const std::string& display, const QStringList& args);

// Writes what the X server says of the input into the test's output folder as <name>.txt: the keyboard's
// focus, the pointer and the window under it, whether the pointer and the keyboard are grabbed by a
// client, and each window of process `pid` with its place, map state and type; a text that names the file.
std::string keep_x_state(const std::string& display, qint64 pid, std::string_view name);

// For a failure the screen alone does not explain: the screen, keep_x_state and a backtrace of each of the
// program's threads, as <name>-screen.png, <name>-x.txt and <name>-threads.txt; a text that names them.
std::string keep_program_state(const std::string& display, const Program& program, std::string_view name);

// Where `window` is on the screen; empty when xdotool cannot say.
QRect window_geometry(const std::string& display, unsigned long window);

// The whole screen as the X server holds it; a null image when that failed.
QImage grab_screen(const std::string& display);

// The whole screen once it `shows` what a test waits for, then once `area` of it has stayed the same
// for `still`, so what still moves there (a scroll, a fade) has ended; a null image when it never showed
// that within `limit`.
QImage wait_for_screen(const std::string& display, const std::function<bool(const QImage&)>& shows,
                       const QRect& area, std::chrono::milliseconds still,
                       std::chrono::milliseconds limit = std::chrono::seconds(30));

// What a wait for the screen came to: the settled screen once it showed the state waited for, and the
// last screen looked at, for a failure's pictures when it never did.
struct ScreenWait {
    QImage shown;  // null when the state never came
    QImage last;
};
// As wait_for_screen, keeping the last screen looked at.
ScreenWait wait_for_state(const std::string& display, const std::function<bool(const QImage&)>& shows,
                          const QRect& area, std::chrono::milliseconds still,
                          std::chrono::milliseconds limit = std::chrono::seconds(30));

// Makes `action` (a key, a click) once, then waits until the screen shows the state it leads to and `area`
// has settled (wait_for_screen); the settled screen goes to `screen`. Fails when the action failed, when
// the screen showed that state before it (the wait would prove nothing) or when it never came; the screen
// before and the last one seen are then kept in the test's output folder as <name>-before.png and
// <name>-seen.png. `limit` bounds the wait for that state.
::testing::AssertionResult act_and_see(const std::string& display, const std::function<bool()>& action,
                                       const std::function<bool(const QImage&)>& shows, const QRect& area,
                                       std::chrono::milliseconds still, std::string_view name, QImage& screen,
                                       std::chrono::milliseconds limit = std::chrono::seconds(30));

// The whole screen once `area` of it has stayed the same for `still` (scrolling and drawing there have
// ended), after it first differed from `before` when that is given; a null image when that never came.
QImage wait_for_still_area(const std::string& display, const QRect& area, std::chrono::milliseconds still,
                           const QImage& before = {});

}  // namespace process_tests
