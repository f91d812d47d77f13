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

// Quits as the Quit command does: every window leaves the screen at once, so the waits of the quit
// (a renewal answering, calls ending) happen out of sight; then the application quits.
void quit_application();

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
