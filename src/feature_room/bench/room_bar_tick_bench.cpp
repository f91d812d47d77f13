// One second of the room bar on air: the tick's redraw and what a drawing bound to every property of the
// bar re-reads after it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>

#include "core_guilds/guilds.h"
#include "core_guilds/room_signals.h"
#include "feature_room/room_bar_view.h"
#include "feature_room/tests/recording_backend.h"
#include "feature_room/tests/transmit_fixture.h"
#include "framework/main_thread.h"
#include "framework/update.h"
#include "test_support/fake_time.h"
#include "ui_kit/i18n/translations.h"

namespace {

using namespace feature_room;

// Every property the bar's drawing reads, each in a binding of its own.
constexpr auto kDrawing = R"(
import QtQml
QtObject {
    required property QtObject bar
    property bool inRoom: bar.inRoom
    property bool narrow: bar.narrow
    property string placeText: bar.placeText
    property string caption: bar.caption
    property int mascotState: bar.mascotState
    property string mascotLabel: bar.mascotLabel
    property bool microphone: bar.microphone
    property bool audio: bar.audio
    property bool camera: bar.camera
    property string microphoneLabel: bar.microphoneLabel
    property string audioLabel: bar.audioLabel
    property string cameraLabel: bar.cameraLabel
    property bool onAir: bar.onAir
    property bool local: bar.local
    property bool paused: bar.paused
    property string badgeLabel: bar.badgeLabel
    property string elapsed: bar.elapsed
    property string telemetry: bar.telemetry
}
)";

// The smallest snapshot that puts the person in a room. The ids "s1" and "r1" must match those
// given to set_room below, or the bar finds no names for its place text.
core_guilds::Snapshot one_room() {
    core_guilds::Snapshot snapshot;
    snapshot.people = {core_guilds::Person("me", "Me Myself")};
    snapshot.me = core_guilds::PersonId("me");
    core_guilds::Server server("s1", "Jogatina", "JG");
    server.rooms.emplace_back("r1", "Sala principal");
    server.rooms.back().people = {core_guilds::RoomMember{core_guilds::PersonId("me"), true, false}};
    snapshot.servers.push_back(std::move(server));
    return snapshot;
}

// Puts a bar on air over a recording backend, binds the drawing to it and then times one fake
// second per iteration. All the setup stands before the loop, so it is not part of the measured
// time.
void TickOnAir(benchmark::State& state) {
    ui_kit::i18n::install(core_i18n::Language::PtBr);
    test_support::FakeTime time;
    PreviewImages images;
    // The log is shared with the backend, so the telemetry it will report can be set from here.
    auto log = std::make_shared<feature_room::testing::RecordingBackend::Log>();
    log->telemetry = StreamTelemetry{60, 8};
    // The backend gets a copy of the sender; the one kept here lets the benchmark play the
    // backend's events itself.
    auto [sender, receiver] = framework::UnboundedChannel<BackendEvent>::create();
    Transmit transmit(std::make_unique<feature_room::testing::RecordingBackend>(sender, log),
                      std::move(receiver), TransmitServices{&time, &time, &images}, nullptr);
    core_guilds::Guilds guilds;
    core_guilds::RoomSignals room_signals;
    // Declared after the objects it observes, so it is destroyed before them.
    RoomBarView bar(&guilds, &room_signals, &transmit, nullptr, RoomBarServices{&time, &time});

    framework::update([&] {
        guilds.apply(core_guilds::SourceEvent::Snapshot{one_room()});
        guilds.set_room(core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1")});
        transmit.open_sheet(nullptr);
    });
    sender.send(BackendEvent{BackendEvent::Sources{feature_room::testing::sample_sources()}});
    // The sources travel through the channel, so the queue must be drained before "d2" can be
    // selected from them.
    framework::run_until_idle();
    framework::update([&] { transmit.select_source("d2"); });
    framework::update([&] { transmit.confirm(); });
    framework::run_until_idle();
    // Three fake seconds pass between confirming and the backend's Live event; the check below
    // tells whether these steps really reached the air.
    time.advance(std::chrono::seconds(3));
    sender.send(BackendEvent{BackendEvent::Live{false}});
    framework::run_until_idle();
    // Off air the bar keeps no ticker, and the loop would time idle seconds while still giving a
    // plausible number.
    if (!bar.on_air()) {
        state.SkipWithError("the bar is not on air");
        return;
    }

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kDrawing, QUrl("qrc:/room_bar_tick_bench.qml"));
    // `bar` is a required property, so it has to be given at creation. The drawing is declared
    // after the engine and so is destroyed before it.
    const std::unique_ptr<QObject> drawing(
        component.createWithInitialProperties({{"bar", QVariant::fromValue(&bar)}}));
    if (!drawing) {
        state.SkipWithError(component.errorString().toStdString().c_str());
        return;
    }
    // A step of one second equals the bar's tick period, so each iteration fires one tick: a
    // telemetry read, a redraw and the bindings that follow from it. The tick arms the next one,
    // which keeps the loop going without further setup.
    for (auto _ : state) {
        time.advance(std::chrono::seconds(1));
        framework::run_until_idle();
    }
    // Reading a bound value at the end marks the drawing's result as used.
    benchmark::DoNotOptimize(drawing->property("elapsed"));
}
BENCHMARK(TickOnAir);

}  // namespace

// Written out instead of using the library's ready-made main because the QML engine needs an
// application object that outlives the benchmarks.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
