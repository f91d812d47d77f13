// Test entry for modules that need only a Qt event loop. Discovery at build
// time runs this binary too, so nothing here may need a display.
#include <gmock/gmock.h>
#include <QCoreApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
