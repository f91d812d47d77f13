#include "app/desktop_notifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QWindow>
#include <memory>
#include <optional>

#include "test_support/temp_dir.h"

namespace app {
namespace {

TEST(DesktopNotifierTest, AFailedNotificationShowsAsAToastOnce) {
    shell::ToastList toasts;
    fall_back_to_toast(toasts, QStringLiteral("Update"), QStringLiteral("ready"));
    ASSERT_EQ(toasts.toasts().size(), 1u);
    EXPECT_EQ(toasts.toasts().front().title, QStringLiteral("Update"));
    EXPECT_EQ(toasts.toasts().front().message, QStringLiteral("ready"));
    // Already in the window (delivered to both places): not shown twice.
    fall_back_to_toast(toasts, QStringLiteral("Update"), QStringLiteral("ready"));
    EXPECT_EQ(toasts.toasts().size(), 1u);
    fall_back_to_toast(toasts, std::nullopt, QStringLiteral("ready"));
    EXPECT_EQ(toasts.toasts().size(), 2u);
}

// Without a session bus the notification fails within the call: each toast still shows in the window once,
// whatever its delivery (the one delivered to both places not a second time as the fallback).
TEST(DesktopNotifierTest, WithoutASessionBusEachToastShowsInTheWindowOnce) {
    const test_support::TempDir folder;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + (folder / "no-bus").c_str());
    ASSERT_FALSE(QDBusConnection::sessionBus().isConnected())
        << "a session bus was reached before the test (each case runs alone under ctest)";
    struct Case {
        const char* what;
        std::optional<shell::ToastDelivery> delivery;
    };
    const Case cases[] = {{"both", shell::ToastDelivery::Both},
                          {"the system only", shell::ToastDelivery::System},
                          {"the window only", shell::ToastDelivery::Window},
                          {"unset", std::nullopt}};
    for (const auto& c : cases) {
        QWindow window;
        auto& toasts = shell::ToastList::of(window);
        toasts.set_system_notifier(std::make_shared<DesktopNotifier>(&window));
        auto toast = shell::make_toast(QStringLiteral("Version 2.0.1 is ready."));
        toast.delivery = c.delivery;
        toasts.push(toast);
        QCoreApplication::sendPostedEvents();
        ASSERT_EQ(toasts.toasts().size(), 1u) << c.what;
        EXPECT_EQ(toasts.toasts().front().message, toast.message) << c.what;
    }
}

}  // namespace
}  // namespace app
