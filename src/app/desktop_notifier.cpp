/*
 * Hands each notification to the platform under a fixed application name, with a missing title
 * sent as empty text, and logs a warning if the result holds an error.
 */
#include "app/desktop_notifier.h"

#include "platform/log.h"
#include "platform/notifications/desktop_notifications.h"

namespace app {

void DesktopNotifier::notify(const std::optional<QString>& title, const QString& message) {
    platform::notifications::notify(
        QStringLiteral("Tavix"), title.value_or(QString()), message, [](base::Result<void> sent) {
            if (sent) return;
            platform::log::warn("tavix::notifications", "desktop notification failed",
                                {{"error", sent.error()}});
        });
}

}  // namespace app
