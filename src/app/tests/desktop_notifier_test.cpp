#include "app/desktop_notifier.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace app
