// The frames-per-second overlay drawn offscreen over fake time, fake process readings and a frame journal
// of the test's own.
#include <gtest/gtest.h>

#include <QQuickItem>

#include "framework/update.h"
#include "perf/frame_journal.h"
#include "perf/quick/frame_feed.h"
#include "test_support/fake_time.h"
#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/fps_meter.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/theme.h"

namespace ui_kit {
namespace {

using namespace std::chrono_literals;
using testing::KitTest;

// Puts the meter on sources the tests set by hand. `cpu_` and `memory_` are read through callbacks
// when the meter asks, so assigning them changes its next reading, not the figures already drawn.
class FpsOverlayTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        i18n::install(core_i18n::Language::EnUs);
        ASSERT_TRUE(theme::install(embedded()));
        theme::set_appearance(tokens::Appearance::Light);
        // Loaded hidden, so the meter is not sampling yet and can be given the test's sources
        // before show(true) starts it. A failed ASSERT in here ends the set-up, and GoogleTest
        // then skips the test's body.
        ASSERT_TRUE(fixture_.load_source(R"(
            import QtQuick
            import Tavix.Kit
            Item {
                property alias shown: overlay.visible
                KitFpsOverlay { id: overlay; objectName: "overlay"; visible: false }
            }
        )")) << fixture_.errors().toStdString();
        // Found by object name in the loaded tree, which owns it; the test only borrows the
        // pointer.
        meter_ = fixture_.root()->findChild<FpsMeter*>(QStringLiteral("fps-meter"));
        ASSERT_NE(meter_, nullptr);
        meter_->use({.clock = &time_,
                     .timers = &time_,
                     .cpu_time = [this] { return cpu_; },
                     .memory_sample = [this] { return perf::MemorySample{.private_bytes = memory_}; },
                     .collect_frames =
                         [this](QQuickWindow& window) {
                             return std::make_unique<perf::FrameCollector>(perf::quick::window_id(window),
                                                                           journal_);
                         }});
    }

    void show(bool shown) {
        fixture_.root()->setProperty("shown", shown);
        fixture_.settle();
    }
    void tick() {
        time_.advance(FpsMeter::kPeriod);
        fixture_.settle();
    }
    // `count` frames of the overlay's window that took `draw` each, drawn just now.
    void draw_frames(int count, std::chrono::nanoseconds draw, perf::WindowId window = 0) {
        // Zero stands for the overlay's own window, since a default argument cannot ask the
        // fixture for it.
        if (window == 0) window = perf::quick::window_id(*fixture_.window());
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i) {
            journal_.append(
                perf::DrawnFrame{.window = window, .draw_start = start, .draw_end = start + draw});
        }
    }
    QString figure(const char* name) {
        auto* item = fixture_.find(QString::fromLatin1(name));
        return item != nullptr && item->isVisible() ? item->property("text").toString()
                                                    : QStringLiteral("<none>");
    }
    std::vector<QString> figures() {
        return {figure("fps-overlay-fps"), figure("fps-overlay-draw"), figure("fps-overlay-cpu"),
                figure("fps-overlay-memory")};
    }

    test_support::QmlFixture fixture_;
    test_support::FakeTime time_;
    perf::FrameJournal journal_;
    FpsMeter* meter_ = nullptr;
    std::optional<std::chrono::nanoseconds> cpu_ = 2s;
    // The overlay's MB is 1048576 bytes, so this reads as 80.0 MB.
    std::uint64_t memory_ = 80 * 1048576ull;
};

TEST_F(FpsOverlayTest, HiddenItDrawsNothingAndReadsNothing) {
    EXPECT_EQ(figures(), (std::vector<QString>(4, QStringLiteral("<none>"))));
    EXPECT_FALSE(meter_->sampling());
    EXPECT_FALSE(journal_.is_on()) << "no frame collector switched the journal on";
    EXPECT_EQ(time_.pending_timers(), 0u);
}

TEST_F(FpsOverlayTest, ShownItDrawsTheFourFiguresAndRefreshesThemEverySecond) {
    show(true);
    EXPECT_TRUE(meter_->sampling());
    EXPECT_TRUE(journal_.is_on());
    EXPECT_EQ(figures(), (std::vector<QString>{"— fps", "— ms", "— CPU", "80.0 MB"}))
        << "memory at once; the rest needs a second";

    draw_frames(30, 4ms);
    draw_frames(50, 1ms, /*window=*/1);  // another window's frames
    cpu_ = 2250ms;
    memory_ = 96 * 1048576ull;
    tick();
    // CPU time grew from 2000 to 2250 ms within one second, hence 25 %. Were the other window's 50
    // frames counted too, this would be 80 fps at a mean of about 2.1 ms.
    EXPECT_EQ(figures(), (std::vector<QString>{"30 fps", "4.0 ms", "25.0% CPU", "96.0 MB"}));

    // A second without frames, in Portuguese: no draw time, and the language's decimal mark.
    framework::update([] { i18n::translations().set_language(core_i18n::Language::PtBr); });
    // 100 ms more than the last reading, not than the first: 10 % of the second.
    cpu_ = 2350ms;
    tick();
    EXPECT_EQ(figures(), (std::vector<QString>{"0 fps", "— ms", "10,0% CPU", "96,0 MB"}));

    // Hiding has to undo what showing started: the collector that keeps the journal on, and the
    // timer for the next refresh.
    show(false);
    EXPECT_FALSE(meter_->sampling());
    EXPECT_FALSE(journal_.is_on());
    EXPECT_EQ(time_.pending_timers(), 0u);
    EXPECT_EQ(figure("fps-overlay-fps"), "<none>");
}

// Shown again, the figures start afresh: frames and CPU time from while it was hidden do not count.
TEST_F(FpsOverlayTest, ShownAgainItForgetsWhatHappenedWhileHidden) {
    show(true);
    tick();
    show(false);
    // None of this may reach the figures: counted in, these frames would make 112 fps below
    // instead of 12.
    draw_frames(100, 2ms);
    cpu_ = 9s;
    time_.advance(5s);
    show(true);
    // CPU use is a difference of two readings, and showing takes a new first one, here 9 s. The
    // tick then sees 9100 - 9000 = 100 ms, or 10 %; measured from the reading before hiding it
    // would be far more.
    EXPECT_EQ(figure("fps-overlay-cpu"), "— CPU");
    draw_frames(12, 2ms);
    cpu_ = 9100ms;
    tick();
    EXPECT_EQ(figures(), (std::vector<QString>{"12 fps", "2.0 ms", "10.0% CPU", "80.0 MB"}));
}

}  // namespace
}  // namespace ui_kit
