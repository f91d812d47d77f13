// Test entry for modules that need only a Qt event loop. Discovery at build
// time runs this binary too, so nothing here may need a display. A QML warning (in the process tests, a
// line a program printed) fails the test that printed it.
#include <gmock/gmock.h>
#include <QCoreApplication>

#include "test_support/qt_messages.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv);
    test_support::QmlWarningGuard::install();
    ::testing::UnitTest::GetInstance()->listeners().Append(new test_support::QmlWarningGuard);
    return RUN_ALL_TESTS();
}
