/*
 * Showing and hiding the main window are posted to the main thread, so callers do not touch the
 * window themselves.
 */
#include "platform/tray/window_operations.h"

#include "framework/main_thread.h"

namespace platform::tray {
namespace {

class QtWindowOperations final : public WindowOperations {
public:
    explicit QtWindowOperations(QWindow* window) : window_(window) {}

    void show_main_window() override {
        // Captures the guarded pointer and not `this`: the task may outlive this object, and the
        // pointer reads null once the window is destroyed.
        framework::post_to_main([window = window_] {
            if (!window) return;
            // A maximized or full-screen window skips showNormal, which would shrink it.
            if (window->visibility() == QWindow::Hidden || window->visibility() == QWindow::Minimized)
                window->showNormal();
            window->raise();
            window->requestActivate();
        });
    }
    void hide_main_window() override {
        framework::post_to_main([window = window_] {
            if (window) window->hide();
        });
    }

private:
    QPointer<QWindow> window_;
};

}  // namespace

std::shared_ptr<WindowOperations> window_operations(QWindow* window) {
    return std::make_shared<QtWindowOperations>(window);
}

}  // namespace platform::tray
