#include "app/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QWindow>
#include <memory>
#include <optional>

#include "platform/log_capture.h"
#include "test_support/temp_dir.h"

namespace app {
namespace {

constexpr const char* kFailed = "desktop notification failed";

// The Shell's test notification: for the system alone.
shell::Toast test_notification() {
    auto toast = shell::make_toast(QStringLiteral("Notifications work on this computer."));
    toast.title = QStringLiteral("Tavix");
    toast.delivery = shell::ToastDelivery::System;
    return toast;
}

shell::Toast update_notice() {
    auto toast = shell::make_toast(QStringLiteral("Version 2.0.1 is ready."));
    toast.delivery = shell::ToastDelivery::Both;
    return toast;
}

// Runs the loop until `failures` notifications have failed, then once more for whatever they queued.
void wait_for_failures(const platform::log::Capture& log, std::size_t failures) {
    const QDeadlineTimer deadline(20'000);
    while (log.with_message(kFailed).size() < failures && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(log.with_message(kFailed).size(), failures);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A session bus without a notifications service refuses the call, on a later turn of the loop: the test
// notification leaves the window's list empty (the failure stays in the log); the update notice shows once.
TEST(DesktopNotifierTest, WithoutANotificationsServiceTheTestNotificationShowsNothingInTheWindow) {
    if (!QDBusConnection::sessionBus().isConnected())
        GTEST_SKIP() << "no session bus (run the tests inside dbus-run-session)";
    const platform::log::Capture log;
    QWindow window;
    auto& toasts = shell::ToastList::of(window);
    toasts.set_system_notifier(std::make_shared<DesktopNotifier>());

    toasts.push(test_notification());
    wait_for_failures(log, 1);
    EXPECT_TRUE(toasts.toasts().empty()) << "shown: " << toasts.toasts().front().message.toStdString();
    EXPECT_NE(log.with_message(kFailed).front().field("error").value_or("").find("refused"),
              std::string::npos);

    const auto update = update_notice();
    toasts.push(update);
    wait_for_failures(log, 2);
    ASSERT_EQ(toasts.toasts().size(), 1u);
    EXPECT_EQ(toasts.toasts().front().id, update.id);
}

// Without a session bus the notification fails within the call: nothing in the window for the system alone,
// and each toast for the window shows there once.
TEST(DesktopNotifierTest, WithoutASessionBusOnlyToastsForTheWindowShowThere) {
    const test_support::TempDir folder;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + (folder / "no-bus").c_str());
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected())
        << "a session bus was reached before the test (each case runs alone under ctest)";
    struct Case {
        const char* what;
        std::optional<shell::ToastDelivery> delivery;
        std::size_t shown;
        std::size_t failures;
    };
    const Case cases[] = {{"the system only", shell::ToastDelivery::System, 0, 1},
                          {"both", shell::ToastDelivery::Both, 1, 1},
                          {"the window only", shell::ToastDelivery::Window, 1, 0},
                          {"unset", std::nullopt, 1, 0}};
    for (const auto& c : cases) {
        const platform::log::Capture log;
        QWindow window;
        auto& toasts = shell::ToastList::of(window);
        toasts.set_system_notifier(std::make_shared<DesktopNotifier>());
        auto toast = test_notification();
        toast.delivery = c.delivery;
        toasts.push(toast);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(toasts.toasts().size(), c.shown) << c.what;
        EXPECT_EQ(log.with_message(kFailed).size(), c.failures) << c.what;
    }
}

}  // namespace
}  // namespace app
