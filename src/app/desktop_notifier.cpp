#include "app/desktop_notifier.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/notifications/desktop_notifications.h"

namespace app {

void DesktopNotifier::notify(const std::optional<QString>& title, const QString& message) {
    platform::notifications::notify(
        QStringLiteral("Tavix"), title.value_or(QString()), message,
        [window = window_, title, message](base::Result<void> sent) {
            if (sent) return;
            platform::log::warn("tavix::notifications",
                                "desktop notification failed: " + sent.error().display());
            // Without a session bus the answer comes within the call, before
            // a toast delivered to both places is in the window's list; the
            // fallback waits for the loop, which finds it there.
            if (!window) return;
            QMetaObject::invokeMethod(
                window.data(),
                [window, title, message] {
                    if (window) fall_back_to_toast(shell::ToastList::of(*window), title, message);
                },
                Qt::QueuedConnection);
        });
}

void fall_back_to_toast(shell::ToastList& toasts, const std::optional<QString>& title,
                        const QString& message) {
    const auto& shown = toasts.toasts();
    if (std::ranges::any_of(shown,
                            [&](const shell::Toast& t) { return t.title == title && t.message == message; }))
        return;
    auto toast = shell::make_toast(message);
    toast.title = title;
    toast.delivery = shell::ToastDelivery::Window;
    toasts.push(std::move(toast));
}

}  // namespace app
