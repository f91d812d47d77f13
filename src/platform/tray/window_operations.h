#pragma once

#include <memory>

#include <QPointer>
#include <QWindow>

namespace platform::tray {

// What the program does to its main window from the tray, links and the close request.
// Both return at once; the work runs on the main thread after the caller's update.
class WindowOperations {
public:
    virtual ~WindowOperations() = default;
    // Shows the window (also from hidden or minimized), raises and activates it.
    virtual void show_main_window() = 0;
    // Hides the window without closing it: its content and state stay.
    virtual void hide_main_window() = 0;
};

// The operations on one Qt window; a window that is gone is left alone.
std::shared_ptr<WindowOperations> window_operations(QWindow* window);

}  // namespace platform::tray
