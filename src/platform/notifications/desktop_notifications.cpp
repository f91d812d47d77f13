/*
 * Sends a desktop notification over the D-Bus session bus and reports the outcome through a
 * callback. Without a bus the callback runs before notify returns; otherwise it runs later, from
 * the calling thread's event loop, which must be running for the answer to arrive.
 */
#include "platform/notifications/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace platform::notifications {
namespace {

// Servers that read body markup would otherwise take "<b>" or "&amp;" as markup.
QString escape_body_markup(const QString& body) {
    QString out;
    out.reserve(body.size());
    // One pass over the input keeps the escapes themselves from being escaped again: the & of a
    // freshly written "&lt;" is never looked at.
    for (const QChar ch : body) {
        if (ch == u'&') {
            out += QStringLiteral("&amp;");
        } else if (ch == u'<') {
            out += QStringLiteral("&lt;");
        } else if (ch == u'>') {
            out += QStringLiteral("&gt;");
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

void notify(const QString& app_name, const QString& title, const QString& body,
            std::function<void(base::Result<void>)> done) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        done(std::unexpected(base::Error("no session bus: " + bus.lastError().message().toStdString())));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // D-Bus matches arguments by type and order, so the unsigned zero matters: a plain 0 would be
    // sent as a signed integer. Zero replaces no earlier notification, and -1 leaves the display
    // time to the server.
    call << app_name << 0u << QString() << title << escape_body_markup(body) << QStringList() << QVariantMap()
         << -1;
    // The watcher has no parent and lives until its answer has been handled.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         const QDBusPendingReply<uint> reply = *finished;
                         // Deleted later, not at once, because this code runs inside the watcher's
                         // own signal.
                         finished->deleteLater();
                         // A reply that carries no unsigned integer counts as an error too. The id
                         // in a good reply is dropped.
                         if (reply.isError()) {
                             done(std::unexpected(base::Error("the notifications service refused: " +
                                                              reply.error().message().toStdString())));
                         } else {
                             done({});
                         }
                     });
}

}  // namespace platform::notifications
