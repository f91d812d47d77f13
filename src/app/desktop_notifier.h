#pragma once

#include <QPointer>
#include <QWindow>

#include "app/shell/toast_list.h"

namespace app {

// The operating system's notifications through the desktop's notifications
// service; when that fails, the message shows as a toast in the window instead, on a later turn of the
// event loop, so a toast pushed to both places is never shown twice.
class DesktopNotifier final : public shell::SystemNotifier {
public:
    explicit DesktopNotifier(QWindow* window) : window_(window) {}
    void notify(const std::optional<QString>& title, const QString& message) override;

private:
    QPointer<QWindow> window_;
};

// Shows the message in `toasts` unless an equal toast is already there (one delivered to both places).
void fall_back_to_toast(shell::ToastList& toasts, const std::optional<QString>& title,
                        const QString& message);

}  // namespace app
