// Test entry for modules that load QML: always the offscreen platform and the
// software renderer, so discovery and runs need no display.
#include <gmock/gmock.h>
#include <QGuiApplication>

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
