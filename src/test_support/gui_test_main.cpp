// Test entry for modules that load QML: always the offscreen platform and the
// software renderer, so discovery and runs need no display. A QML warning fails the test that printed it.
#include <gmock/gmock.h>
#include <QGuiApplication>

#include "test_support/qt_messages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    test_support::QmlWarningGuard::install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_support::QmlWarningGuard);
    return RUN_ALL_TESTS();
}
