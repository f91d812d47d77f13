// A world of two servers of 20,000 members each: the members panel's open, a key typed in the composer
// and a start of the messages page, beside the same start over the example source. CPU time is the GUI
// thread's (the software renderer draws on it); "grown_MiB" is the largest resident growth of one open
// (the first, before the allocator holds memory to reuse). The open is timed up to the window's own
// next frame, which draws again only what changed; a frame that draws the whole window is timed on its
// own.
#include <benchmark/benchmark.h>

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <memory>
#include <string>

#include "core_guilds/example_data.h"
#include "feature_messages/tests/view_fixture.h"
#include "framework/main_thread.h"
#include "framework/update.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/tests/bench_window.h"

namespace {

using feature_messages::MessagesServices;
using feature_messages::MessagesView;
using feature_messages::testing::FakeSource;
using feature_messages::testing::HeldCalls;

constexpr int kMembers = 20'000;

// Two servers, each with a channel, a room of three and `kMembers` members of its own.
core_guilds::Snapshot two_large_servers() {
    core_guilds::Snapshot snapshot;
    snapshot.me = core_guilds::PersonId("me");
    snapshot.people.emplace_back("me", "Maria Silva");
    for (const char* id : {"s1", "s2"}) {
        core_guilds::Server server(id, std::string("Servidor ") + id, "SV");
        server.channels = {core_guilds::Channel("geral", "Conversa livre")};
        server.members.emplace_back("me");
        for (int i = 0; i < kMembers; ++i) {
            const std::string person = std::string(id) + "-p" + std::to_string(i);
            snapshot.people.emplace_back(person, "Pessoa " + std::to_string(i) + " de " + id);
            server.members.emplace_back(person);
        }
        core_guilds::Room room("r1", "Sala");
        for (int i = 0; i < 3; ++i) room.people.push_back({server.members[i + 1], true, i == 0});
        server.rooms = {room};
        snapshot.servers.push_back(std::move(server));
    }
    return snapshot;
}

core_guilds::Snapshot example_snapshot() {
    return *core_guilds::build_example_data()->snapshot();
}

using ui_kit::testing::resident_mib;

// The messages page over a view of `snapshot` with the first server's channel open, drawn offscreen.
class Page {
public:
    explicit Page(core_guilds::Snapshot snapshot) {
        ui_kit::testing::install_bench_theme(ui_kit::i18n::Language::EnUs);
        guilds_.apply(core_guilds::SourceEvent::Snapshot{std::move(snapshot)});
        view_ = std::make_unique<MessagesView>(
            framework::Handle<core_guilds::Guilds>(&guilds_), source_, nullptr,
            MessagesServices{calls_, &time_, [] { return feature_messages::CalendarDay{2026, 3, 7}; }},
            nullptr);
        const core_guilds::Server& first = guilds_.snapshot().servers.front();
        framework::update([&] { view_->open_channel(first.id, first.channels.front().id); });
        calls_->complete_all();
        ui_kit::install_asset_images(fixture_.engine());
        loaded_ = fixture_.load_source(QStringLiteral("import Tavix.Messages\nMessagesPage {}"),
                                       {{"view", QVariant::fromValue<QObject*>(view_.get())},
                                        {"guilds", QVariant::fromValue<QObject*>(&guilds_)}},
                                       {1100, 720}, false);
        if (loaded_) {
            frames_ = std::make_unique<ui_kit::testing::FrameWaiter>(fixture_.window());
            draw();
        }
    }
    [[nodiscard]] bool loaded() const { return loaded_; }
    [[nodiscard]] QString errors() const { return fixture_.errors(); }
    MessagesView& view() { return *view_; }
    QQuickWindow* window() const { return fixture_.window(); }
    QQuickItem* find(const char* name) const { return fixture_.find(QString::fromLatin1(name)); }

    // Runs what is due and waits for the window's next frame, which lays out what changed, as the
    // program would.
    void draw() {
        framework::run_until_idle(1000);
        frames_->next_frame();
    }
    // A frame that draws all of the window: the page's opacity, which every pixel reads, moved a hair.
    void draw_whole() {
        QQuickItem* root = fixture_.root();
        root->setOpacity(root->opacity() < 1 ? 1 : 0.999);
        draw();
    }

private:
    test_support::FakeTime time_;
    core_guilds::Guilds guilds_;
    std::shared_ptr<FakeSource> source_ = std::make_shared<FakeSource>();
    std::shared_ptr<HeldCalls> calls_ = std::make_shared<HeldCalls>();
    std::unique_ptr<MessagesView> view_;
    test_support::QmlFixture fixture_;
    bool loaded_ = false;
    std::unique_ptr<ui_kit::testing::FrameWaiter> frames_;
};

Page* large_page(benchmark::State& state) {
    static Page* page = new Page(two_large_servers());
    if (!page->loaded()) state.SkipWithError(page->errors().toStdString().c_str());
    return page;
}

void MembersPanelOpen(benchmark::State& state) {
    Page* page = large_page(state);
    double grown = 0;
    for (auto _ : state) {
        const double before = resident_mib();
        framework::update([&] { page->view().toggle_members(); });
        page->draw();
        grown = std::max(grown, resident_mib() - before);
        state.PauseTiming();
        if (page->find("members") == nullptr) state.SkipWithError("the panel did not open");
        framework::update([&] { page->view().toggle_members(); });
        page->draw();
        state.ResumeTiming();
    }
    state.counters["grown_MiB"] = grown;
}
BENCHMARK(MembersPanelOpen)->Unit(benchmark::kMillisecond);

// The whole window drawn once, with the panel closed (0) or open (1): what a full redraw costs apart
// from the panel's open.
void MembersWholeFrame(benchmark::State& state) {
    Page* page = large_page(state);
    const bool open = state.range(0) == 1;
    if (open) {
        framework::update([&] { page->view().toggle_members(); });
        page->draw();
    }
    for (auto _ : state) page->draw_whole();
    if (open) {
        framework::update([&] { page->view().toggle_members(); });
        page->draw();
    }
}
BENCHMARK(MembersWholeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One key typed into the channel's composer, with the panel closed or open: what the key runs, alone or
// with the window's next frame that shows it. The draft is a short message, begun again outside the
// timing every 40 keys: one that only grew would be drawn longer at every key.
void MembersComposerKey(benchmark::State& state) {
    constexpr qsizetype kMessage = 40;
    Page* page = large_page(state);
    const bool open = state.range(0) == 1;
    const bool drawn = state.range(1) == 1;
    if (open) {
        framework::update([&] { page->view().toggle_members(); });
        page->draw();
    }
    QQuickItem* composer = page->find("composer");
    if (composer == nullptr) {
        state.SkipWithError("no composer");
        return;
    }
    composer->forceActiveFocus();
    page->draw();
    qsizetype typed = 0;
    for (auto _ : state) {
        if (typed == kMessage) {
            state.PauseTiming();
            typed = 0;
            framework::update([&] { page->view().setChannelDraft(QString()); });
            page->draw();
            state.ResumeTiming();
        }
        QTest::keyClick(page->window(), typed % 3 == 2 ? ' ' : typed % 3 == 0 ? 'o' : 'i');
        ++typed;
        if (drawn) {
            page->draw();
        } else {
            framework::run_until_idle(1000);
            state.PauseTiming();
            page->draw();
            state.ResumeTiming();
        }
    }
    framework::update([&] { page->view().setChannelDraft(QString()); });
    if (open) framework::update([&] { page->view().toggle_members(); });
    page->draw();
}
BENCHMARK(MembersComposerKey)
    ->ArgNames({"panel", "drawn"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// A start: the page loaded over a view of the world and its first frame drawn.
void MembersStart(benchmark::State& state, core_guilds::Snapshot (*world)()) {
    const core_guilds::Snapshot snapshot = world();
    for (auto _ : state) {
        // The client moves the source's snapshot in; the copy for each repetition is not the start's.
        state.PauseTiming();
        core_guilds::Snapshot copy = snapshot;
        state.ResumeTiming();
        auto page = std::make_unique<Page>(std::move(copy));
        if (!page->loaded()) state.SkipWithError(page->errors().toStdString().c_str());
        state.PauseTiming();
        page.reset();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(MembersStart, example, &example_snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(MembersStart, two_large_servers, &two_large_servers)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return ui_kit::testing::run_benchmarks_offscreen(argc, argv);
}
