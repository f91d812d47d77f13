// The demo backend end to end through Transmit, and its own list.
#include <set>

#include "feature_room/tests/transmit_fixture.h"
#include "test_support/fake_time.h"

namespace feature_room::testing {
namespace {

using namespace std::chrono_literals;

// The list is read by position: indexes 0 and 1 are the displays, with the main one first, and 2
// to 6 are windows whose ids start with "j-". Reordering the demo list breaks these checks even if
// its content stays the same.
TEST(DemoBackendTest, SevenSourcesOfOurOwnTwoDisplaysFirst) {
    const auto sources = demo_sources();
    ASSERT_EQ(sources.size(), 7u);
    EXPECT_EQ(sources[0].id, "tela-1");
    EXPECT_EQ(sources[1].id, "tela-2");
    EXPECT_TRUE(sources[0].display()->main);
    EXPECT_FALSE(sources[1].display()->main);
    EXPECT_EQ(sources[0].display()->size, "2560 \u00d7 1440");
    // A set drops duplicates, so a final size of 7 proves that no two sources share an id.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const auto& s = sources[i];
        ids.insert(s.id);
        EXPECT_EQ(s.preview, (std::optional<SourcePreview>(PlaceholderPreview{s.id})));
        if (i >= 2) {
            EXPECT_TRUE(s.id.starts_with("j-")) << s.id;
            // This must stop the test, because the next line dereferences window(), which is null
            // for a source that is not a window.
            ASSERT_NE(s.window(), nullptr);
            EXPECT_FALSE(s.window()->app.empty());
        }
    }
    EXPECT_EQ(ids.size(), 7u);
    EXPECT_EQ(std::ranges::count_if(sources, &TransmitSource::plays_sound), 1);
    // Two windows may belong to the same app; their ids then differ by the ending, "-1" and "-2".
    EXPECT_EQ(sources[3].window()->app, sources[4].window()->app);
    EXPECT_TRUE(sources[3].id.ends_with("-1"));
    EXPECT_TRUE(sources[4].id.ends_with("-2"));
}

// Members are destroyed in reverse order. The clock and the images are declared before transmit
// because it receives pointers to them, and the subscription comes last so that it ends before the
// entity it listens to.
class DemoFlowTest : public ::testing::Test {
protected:
    DemoFlowTest() {
        ui_kit::i18n::install(ui_kit::i18n::Language::EnUs);
        auto [sender, receiver] = framework::UnboundedChannel<BackendEvent>::create();
        backend_sender = sender;
        transmit =
            std::make_unique<Transmit>(std::make_unique<DemoBackend>(sender, false), std::move(receiver),
                                       TransmitServices{&time, &time, &images}, nullptr);
        subscription = framework::subscribe<TransmitEvent>(
            *transmit, [this](const TransmitEvent& e) { events.push_back(event_text(e)); });
    }
    // Runs one change inside an update, then drains the queue, so events the backend posts in
    // answer are delivered before the caller checks anything. A failed assertion here leaves only
    // this helper, not the calling test.
    void act(const std::function<void(Transmit&)>& fn) {
        framework::update([&] { fn(*transmit); });
        ASSERT_TRUE(framework::run_until_idle());
    }

    test_support::FakeTime time;
    PreviewImages images;
    framework::Sender<BackendEvent> backend_sender;
    std::unique_ptr<Transmit> transmit;
    framework::Subscription subscription;
    Strings events;
};

TEST_F(DemoFlowTest, TheWholeStreamRunsAgainstTheDemo) {
    EXPECT_EQ(transmit->presets(), standard_quality_presets());
    act([](Transmit& t) { t.open_sheet(nullptr); });
    ASSERT_EQ(transmit->sources().size(), 7u);
    EXPECT_EQ(transmit->picked(), "tela-1") << "the main display before any stream";
    time.advance(3s);
    ASSERT_TRUE(framework::run_until_idle());
    // Time spent in the open sheet must leave the list equal to a fresh one, with nothing added
    // twice or reordered.
    EXPECT_EQ(transmit->sources(), demo_sources()) << "the same seven again";

    // Confirming starts the countdown, and 3 seconds on the fake clock carry it through to live
    // without go_live_now().
    act([](Transmit& t) { t.confirm(); });
    time.advance(3s);
    ASSERT_TRUE(framework::run_until_idle());
    ASSERT_TRUE(transmit->live_view());
    EXPECT_FALSE(transmit->live_view()->local);
    // The argument false pauses and true resumes, which is why the events read "Paused(true)" and
    // then "Paused(false)".
    act([](Transmit& t) { t.pause_or_resume(false); });
    act([](Transmit& t) { t.pause_or_resume(true); });
    EXPECT_FALSE(transmit->live_view()->paused) << "the demo confirms a resume at once";
    // Confirming another source while live swaps it within the running stream, so the event list
    // below has no second "Preparing" or "Live".
    act([](Transmit& t) { t.open_sheet(nullptr); });
    act([](Transmit& t) {
        t.select_source("j-editor-2");
        t.confirm();
    });
    EXPECT_EQ(transmit->current_source(), "j-editor-2");
    act([](Transmit& t) { t.stop(); });
    EXPECT_EQ(events, (Strings{"Preparing", "Live", "Paused(true)", "Paused(false)", "Ended"}));
    EXPECT_FALSE(transmit->backend().telemetry());
    EXPECT_FALSE(transmit->backend().live_preview(nullptr));
}

TEST_F(DemoFlowTest, ALocalPreviewDemoReportsLocal) {
    auto [sender, receiver] = framework::UnboundedChannel<BackendEvent>::create();
    // Replaces the fixture's Transmit with one whose backend gets true as its second argument. The
    // old subscription belonged to the old entity, so the test has to subscribe again to see any
    // events.
    transmit = std::make_unique<Transmit>(std::make_unique<DemoBackend>(sender, true), std::move(receiver),
                                          TransmitServices{&time, &time, &images}, nullptr);
    subscription = framework::subscribe<TransmitEvent>(
        *transmit, [this](const TransmitEvent& e) { events.push_back(event_text(e)); });
    act([](Transmit& t) { t.open_sheet(nullptr); });
    // Both calls share one update and the clock never moves, so the stream goes live without any
    // of the countdown passing.
    act([](Transmit& t) {
        t.confirm();
        t.go_live_now();
    });
    EXPECT_EQ(events, (Strings{"Preparing", "Live(local)"}));
}

}  // namespace
}  // namespace feature_room::testing
