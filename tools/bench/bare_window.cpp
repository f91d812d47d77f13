// A window with nothing but a list of 10,000 text rows, driven by the client's own benchmark driver:
// `tavix_bare_window --bench startup|idle|scroll [--out PATH] [--seconds N] [--speed N]`.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

#include "app/bench/driver.h"
#include "platform/launch_options.h"

namespace {

// The same pixel-delta wheel rule as the client's message list, so both scroll alike.
constexpr const char* kWindow = R"(
import QtQuick
Window {
    width: 1280; height: 800; visible: true; color: "white"
    property alias list: list
    ListView {
        id: list
        objectName: "list"
        anchors.fill: parent
        model: 10000
        property int topRow: Math.max(0, indexAt(width / 2, contentY))
        boundsBehavior: Flickable.StopAtBounds
        // At its end, as the client's message list opens, so the wheel has rows above to go to.
        Component.onCompleted: positionViewAtEnd()
        delegate: Text { width: ListView.view.width; padding: 8; text: "Row " + index + ": a line of text as a message" }
        // It blocks nothing, so wheels with notches still reach the list's flick.
        WheelHandler {
            blocking: false
            onWheel: function(event) {
                if (event.angleDelta.y !== 0 || event.pixelDelta.y === 0) return
                list.contentY = Math.max(list.originY,
                    Math.min(list.originY + list.contentHeight - list.height, list.contentY - event.pixelDelta.y))
            }
        }
    }
}
)";

}  // namespace

int main(int argc, char** argv) {
    // Taken before anything else, so the moment handed to the benchmark run also precedes argument
    // parsing, the application object and the loading of the QML.
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args(argv + 1, argv + argc);
    auto options = platform::parse_launch_options(args);
    // Both cases end here before QGuiApplication needs a display: arguments that did not parse,
    // and arguments that parsed but named no scenario. Only the first holds an error to print,
    // hence the choice below.
    if (!options || !options->bench) {
        std::fprintf(stderr, "tavix_bare_window: %s\n",
                     options ? "--bench startup|idle|scroll is needed" : options.error().display().c_str());
        return 2;
    }
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kWindow, QUrl());
    // Null when the QML failed to load or its root is not a window. The created object has no
    // parent, so main owns it and deletes it at the end.
    auto* window = qobject_cast<QQuickWindow*>(component.create());
    if (!window) {
        std::fprintf(stderr, "tavix_bare_window: %s\n", component.errorString().toUtf8().constData());
        return 2;
    }
    // findChild matches the objectName, not the QML id. The QPointer turns null when the window
    // takes the list with it, and both row callbacks then answer 0.
    const QPointer<QObject> list = window->findChild<QObject*>(QStringLiteral("list"));
    app::bench::MessageRows rows{
        .count = [list]() -> std::uint64_t { return list ? list->property("count").toULongLong() : 0; },
        .top = [list]() -> std::uint64_t { return list ? list->property("topRow").toULongLong() : 0; }};
    // Declared outside the timer's lambda, which captures by reference, so the run lasts for the
    // whole event loop.
    std::optional<app::bench::BenchRun> run;
    // A zero timer fires only once exec() is running, so the run starts inside a live event loop.
    QTimer::singleShot(0, &application, [&] {
        run = app::bench::start({.scenario = *options->bench,
                                 .out = options->out.value_or(std::filesystem::path()),
                                 .seconds = options->seconds,
                                 .speed_px_per_s = options->speed},
                                {.app_version = "bare", .framework = std::string("Qt ") + qVersion()}, start,
                                rows, std::make_shared<app::bench::QuickFrameWindow>(*window));
    });
    const int code = QGuiApplication::exec();
    // The run goes first because it was given a frame window built on *window; the window then
    // goes before the engine that created it.
    run.reset();
    delete window;
    return code;
}
