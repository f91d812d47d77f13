#pragma once

#include <functional>
#include <memory>

#include <QObject>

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
