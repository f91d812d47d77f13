// Test entry for modules that load QML: always the offscreen platform and the
// software renderer, so discovery and runs need no display. A QML warning fails the test that printed it.
// Built a second time with TAVIX_TEST_WIDGETS for tests of widgets (a menu), which need a QApplication.
#include <gmock/gmock.h>
#ifdef TAVIX_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

#include "test_support/qt_messages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    TestApplication app(argc, argv);
    test_support::QmlWarningGuard::install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_support::QmlWarningGuard);
    return RUN_ALL_TESTS();
}
