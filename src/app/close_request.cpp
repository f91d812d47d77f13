#include "app/close_request.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace app {

bool should_close_main_window(bool tray_available, const std::function<std::optional<bool>()>& close_to_tray,
                              platform::tray::WindowOperations& operations) {
    if (!tray_available) return true;
    const auto hide = close_to_tray();
    if (!hide || !*hide) return true;
    operations.hide_main_window();
    return false;
}

void quit_application() {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible()) window->hide();
    }
    QCoreApplication::quit();
}

CloseRequest::CloseRequest(bool tray_available, std::function<std::optional<bool>()> close_to_tray,
                           std::shared_ptr<platform::tray::WindowOperations> operations, QObject* parent)
    : QObject(parent),
      tray_available_(tray_available),
      close_to_tray_(std::move(close_to_tray)),
      operations_(std::move(operations)) {}

bool CloseRequest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    if (should_close_main_window(tray_available_, close_to_tray_, *operations_))
        return QObject::eventFilter(watched, event);
    event->ignore();
    return true;
}

}  // namespace app
