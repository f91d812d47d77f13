/*
 * Sends notifications to a fake service that runs in the test's own process, and checks both the
 * answer given to the caller and the text that reached the service. The fake and the sender share
 * one session bus connection and one thread, so waiting is done by processing events instead of
 * blocking.
 */
#include "platform/notifications/desktop_notifications.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include <QCoreApplication>

namespace platform::notifications {
namespace {

// A stand-in for the desktop's notifications service on the test's session bus.
class FakeNotifications final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList seen;

public slots:
    // Qt picks the slot by its argument types, so the unused parameters have to stay for the call
    // to find it.
    uint Notify(const QString& app_name, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        seen << app_name + "|" + summary + "|" + body;
        return 7;
    }
};

// Turns the callback into a return value. With no bus the result is set before the loop starts,
// and no round is run.
base::Result<void> send(const QString& title, const QString& body) {
    std::optional<base::Result<void>> result;
    notify(QStringLiteral("Tavix"), title, body, [&](base::Result<void> r) { result = std::move(r); });
    // The bus always answers, at worst with its call timeout's error.
    for (int round = 0; round < 1000 && !result; ++round)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return result.value_or(std::unexpected(base::Error("no answer")));
}

// Needs a bus on which nobody provides the notifications service yet, since the first send has to
// fail. The fake is registered only after that.
TEST(DesktopNotificationsTest, ReachesTheServiceAndFailsClearlyWithoutOne) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) GTEST_SKIP() << "no session bus (run the tests inside dbus-run-session)";

    const auto without = send(QStringLiteral("Update"), QStringLiteral("ready"));
    ASSERT_FALSE(without.has_value());
    EXPECT_NE(without.error().display().find("the notifications service refused"), std::string::npos);

    FakeNotifications fake;
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                   QDBusConnection::ExportAllSlots));
    const auto with = send(QStringLiteral("Update"), QStringLiteral("ready"));
    const auto marked =
        send(QStringLiteral("<b>Ann</b>"), QStringLiteral("Tom & Jerry <i>say</i> &amp; 1 > 0"));
    // The name is given up before the assertions, as a failing one returns at once and would leave
    // it registered.
    bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    ASSERT_TRUE(with.has_value()) << with.error().display();
    ASSERT_TRUE(marked.has_value()) << marked.error().display();
    // The title is never markup; the body reaches a markup-reading server as typed.
    EXPECT_EQ(fake.seen,
              (QStringList{QStringLiteral("Tavix|Update|ready"),
                           QStringLiteral("Tavix|<b>Ann</b>|Tom &amp; Jerry &lt;i&gt;say&lt;/i&gt; "
                                          "&amp;amp; 1 &gt; 0")}));
}

}  // namespace
}  // namespace platform::notifications

#include "desktop_notifications_test.moc"
