#pragma once

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QObject>

#include "platform/local_socket.h"
#include "platform/tray/window_operations.h"

namespace app {

// Whether the main window may close: with a tray icon and the setting close_to_tray it is
// hidden instead (and the answer is no); otherwise it closes and, with no window left, the
// application quits. `close_to_tray` is read at each request; it answers nothing once the
// Shell is gone, and the window then closes.
bool should_close_main_window(bool tray_available, const std::function<std::optional<bool>()>& close_to_tray,
                              platform::tray::WindowOperations& operations);

// Quits as the Quit command does: the steps of `when_quit_is_asked` run, every window leaves the screen at
// once, so the waits of the quit (a renewal answering, calls ending) happen out of sight; then the
// application quits.
void quit_application();

// Runs `step` the moment a quit is asked (`quit_application`, or a close of the main window that ends the
// program), while `context` lives: before the event loop winds down, in which work on other threads would
// otherwise take its next step. Steps run once, the last added first, as what was made last goes first.
// Main thread only.
void when_quit_is_asked(QObject* context, std::function<void()> step);

// Whether a quit has been asked: from the moment `note_quit_asked` ran, which the quit's key, the last
// window's close and a quit signal's handler do first of all. From any thread; it stays asked.
bool quit_was_asked();
// Notes the quit as asked, before any of its steps; async-signal-safe, so a signal's handler calls it.
void note_quit_asked() noexcept;

// `listener` serves later launches until the quit is asked (or, for a quit that was not, an update's
// installer, until the application is about to quit): from then on a launch finds nobody and becomes the
// primary itself at once, however long this one's quit takes. Call before the window exists, so the
// window's own quit steps (the API's calls ending) run first.
void stop_listening_at_the_quit(QCoreApplication* application,
                                std::shared_ptr<platform::instance::Listener> listener);

// Answers the window's close requests with `should_close_main_window`. Install on the window.
class CloseRequest final : public QObject {
    Q_OBJECT
public:
    CloseRequest(bool tray_available, std::function<std::optional<bool>()> close_to_tray,
                 std::shared_ptr<platform::tray::WindowOperations> operations, QObject* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool tray_available_;
    std::function<std::optional<bool>()> close_to_tray_;
    std::shared_ptr<platform::tray::WindowOperations> operations_;
};

}  // namespace app
