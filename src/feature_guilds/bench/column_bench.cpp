// The server column opening a server of 500 voice rooms and 500 text channels, and one scroll through it
// to its end, in a window 800 px high. Real time is the wall clock's up to the window's next frame, CPU
// time the whole process's (the software renderer draws on the GUI thread). "rows_made" counts the room
// and channel rows that exist once the server is open; "grown_MiB" is the largest resident growth. Each
// runs with the rule that keeps the keys in sight (rule:1, as the program does) and without it (rule:0):
// the difference is what the rule costs.
#include <benchmark/benchmark.h>

#include <QtQml/qqmlextensionplugin.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <memory>
#include <string>

#include "core_guilds/guilds.h"
#include "feature_guilds/column_view.h"
#include "feature_guilds/tests/rows_made.h"
#include "framework/main_thread.h"
#include "framework/update.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/tests/bench_window.h"

Q_IMPORT_QML_PLUGIN(Tavix_GuildsPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_MascotPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace {

constexpr int kRooms = 500;
constexpr int kChannels = 500;

// A small server and one of `kRooms` rooms, the first ten with three people each, and `kChannels`
// channels, every seventh with something new.
core_guilds::Snapshot large_server() {
    core_guilds::Snapshot snapshot;
    snapshot.me = core_guilds::PersonId("me");
    snapshot.people.emplace_back("me", "Maria Silva");
    for (int i = 0; i < 30; ++i)
        snapshot.people.emplace_back("p" + std::to_string(i), "Pessoa " + std::to_string(i));
    core_guilds::Server small("small", "Pequeno", "PQ");
    small.channels = {core_guilds::Channel("geral", "geral")};
    core_guilds::Server large("large", "Grande", "GR");
    for (int i = 0; i < kRooms; ++i) {
        core_guilds::Room room("r" + std::to_string(i), "Sala " + std::to_string(i));
        for (int p = 0; i < 10 && p < 3; ++p)
            room.people.push_back({core_guilds::PersonId("p" + std::to_string(i * 3 + p)), true, p == 0});
        large.rooms.push_back(std::move(room));
    }
    for (int i = 0; i < kChannels; ++i) {
        core_guilds::Channel channel("c" + std::to_string(i), "canal-" + std::to_string(i));
        if (i % 7 == 0) channel.unread = static_cast<std::uint32_t>(i);
        large.channels.push_back(std::move(channel));
    }
    snapshot.servers = {std::move(small), std::move(large)};
    return snapshot;
}

using ui_kit::testing::resident_mib;

// The column over the world, showing the small server, drawn offscreen.
class Column {
public:
    Column() {
        ui_kit::testing::install_bench_theme(ui_kit::i18n::Language::PtBr);
        guilds_.apply(core_guilds::SourceEvent::Snapshot{large_server()});
        view_ = std::make_unique<feature_guilds::ColumnView>(framework::Handle<core_guilds::Guilds>(&guilds_),
                                                             nullptr);
        show("small");
        ui_kit::install_asset_images(fixture_.engine());
        loaded_ =
            fixture_.load_source(QStringLiteral("import Tavix.Guilds\nGuildColumn {}"),
                                 {{"column", QVariant::fromValue<QObject*>(view_.get())}}, {240, 800}, false);
        if (loaded_) {
            frames_ = std::make_unique<ui_kit::testing::FrameWaiter>(fixture_.window());
            draw();
        }
    }
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] QString errors() const { return fixture_.errors(); }
    QQuickItem* find(const char* name) const { return fixture_.find(QString::fromLatin1(name)); }

    void show(const char* server) {
        framework::update([&] { view_->set_selection(core_guilds::ServerId(server), std::nullopt); });
    }
    // Runs what is due and waits for the window's next frame, as the program would.
    void draw() {
        framework::run_until_idle(1000);
        frames_->next_frame();
    }
    // The room headers and channel rows that exist.
    [[nodiscard]] int rows_made() const { return feature_guilds::testing::rows_made(fixture_.root()); }
    // The column's list follows the rule of every scrolling view, or, for a comparison, nothing.
    void keep_keys_in_sight(bool keep) {
        auto* list = find("column-scroll");
        auto* sight = fixture_.root()->findChild<QObject*>(QStringLiteral("column-keys-in-sight"));
        if (list != nullptr && sight != nullptr)
            sight->setProperty("view", QVariant::fromValue<QObject*>(keep ? list : nullptr));
    }

private:
    core_guilds::Guilds guilds_;
    std::unique_ptr<feature_guilds::ColumnView> view_;
    test_support::QmlFixture fixture_;
    bool loaded_ = false;
    std::unique_ptr<ui_kit::testing::FrameWaiter> frames_;
};

Column* column(benchmark::State& state) {
    static Column* made = new Column();
    if (!made->loaded()) state.SkipWithError(made->errors().toStdString().c_str());
    return made;
}

// Each run with the keys-in-sight rule (rule:1) and without it (rule:0): their difference is its cost.
void with_the_rule_and_without(benchmark::internal::Benchmark* bench) {
    bench->ArgName("rule")->Arg(1)->Arg(0)->MeasureProcessCPUTime()->UseRealTime()->Unit(
        benchmark::kMillisecond);
}

// The large server opened from the small one, up to its first frame.
void ColumnOpenLargeServer(benchmark::State& state) {
    Column* view = column(state);
    view->keep_keys_in_sight(state.range(0) != 0);
    double grown = 0;
    int made = 0;
    for (auto _ : state) {
        const double before = resident_mib();
        view->show("large");
        view->draw();
        grown = std::max(grown, resident_mib() - before);
        state.PauseTiming();
        made = view->rows_made();
        view->show("small");
        view->draw();
        state.ResumeTiming();
    }
    state.counters["rows_made"] = made;
    state.counters["grown_MiB"] = grown;
    view->keep_keys_in_sight(true);
}
BENCHMARK(ColumnOpenLargeServer)->Apply(with_the_rule_and_without);

// The large server's column scrolled from its top to its end, a screen at a time, each drawn.
void ColumnScrollLargeServer(benchmark::State& state) {
    Column* view = column(state);
    view->keep_keys_in_sight(state.range(0) != 0);
    view->show("large");
    view->draw();
    auto* list = view->find("column-scroll");
    while (list != nullptr && list->property("contentY").metaType().id() == QMetaType::UnknownType)
        list = list->parentItem();
    double grown = 0;
    for (auto _ : state) {
        const double before = resident_mib();
        QQuickItem* flick = list;
        for (int step = 0; step < 2000 && !flick->property("atYEnd").toBool(); ++step) {
            flick->setProperty("contentY", flick->property("contentY").toDouble() + flick->height());
            view->draw();
        }
        grown = std::max(grown, resident_mib() - before);
        state.PauseTiming();
        flick->setProperty("contentY",
                           flick->property("originY").toDouble() - flick->property("topMargin").toDouble());
        view->draw();
        state.ResumeTiming();
    }
    state.counters["grown_MiB"] = grown;
    view->show("small");
    view->draw();
    view->keep_keys_in_sight(true);
}
BENCHMARK(ColumnScrollLargeServer)->Apply(with_the_rule_and_without);

}  // namespace

int main(int argc, char** argv) {
    return ui_kit::testing::run_benchmarks_offscreen(argc, argv);
}
