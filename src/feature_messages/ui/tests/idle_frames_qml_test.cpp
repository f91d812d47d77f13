// Once a scroll of a long conversation has ended, the window draws no more frames, whether the pointer
// rests on the list or away from it.
#include <QElapsedTimer>
#include <QWheelEvent>
#include <functional>

#include "core_guilds/example_data.h"
#include "page_fixture.h"
#include "perf/quick/frame_feed.h"

namespace feature_messages::ui::testing {
namespace {

// A few frames after the list stopped (a row turning hovered under the pointer) are allowed; an
// animation left running draws one every 16 ms.
constexpr std::size_t kFewFrames = 3;

enum class Pointer { OnTheList, Away };

// 10,000 rows of mixed heights: long and short texts, and some with chips, a quote or a thread.
std::vector<core_guilds::Message> mixed_rows() {
    auto rows = core_guilds::generate_sample_messages(10000);
    for (std::size_t i = 9000; i < rows.size(); i += 37) rows[i].reactions = {{"+1", 2, false}};
    for (std::size_t i = 9010; i < rows.size(); i += 53) rows[i].reply_to = core_guilds::MessageId("h8999");
    for (std::size_t i = 9020; i < rows.size(); i += 71)
        rows[i].replies = {core_guilds::Message("t" + std::to_string(i), "ana", "10:00", "sim")};
    return rows;
}

class IdleFramesTest : public PageTest, public ::testing::WithParamInterface<Pointer> {
protected:
    void SetUp() override {
        PageTest::SetUp();
        // Rows of mixed heights: long and short texts, and a few with chips, a quote, a thread.
        // As in the program: the rows are there before the page is made.
        open_loaded("geral", mixed_rows());
        load();
        list = item("message-list");
        ASSERT_TRUE(list->property("atYEnd").toBool());
        scrollbar = item("message-scrollbar");
    }

    [[nodiscard]] QPointF list_point(qreal fx, qreal fy) const {
        return list->mapToScene({list->width() * fx, list->height() * fy});
    }
    void rest_pointer() {
        const QPointF at = GetParam() == Pointer::OnTheList ? list_point(0.5, 0.5) : QPointF(1, 1);
        QTest::mouseMove(fixture_.window(), at.toPoint());
    }
    // Wheel notches up over the list, a moment apart, as a mouse wheel sends them.
    void wheel_up(int notches) {
        const QPointF at = list_point(0.5, 0.5);
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(at, fixture_.window()->mapToGlobal(at), {}, {0, 120}, Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // The list's flick takes its speed from the time between notches.
            event.setTimestamp(static_cast<quint64>(clock_.elapsed()));
            QGuiApplication::sendEvent(fixture_.window(), &event);
            QTest::qWait(30);
        }
    }
    // A quick drag down the list, let go while moving: the list flies on towards its older rows.
    void flick_down() {
        QPoint at = list_point(0.5, 0.3).toPoint();
        QTest::mousePress(fixture_.window(), Qt::LeftButton, {}, at);
        for (int step = 0; step < 8; ++step) {
            at.ry() += 30;
            QTest::mouseMove(fixture_.window(), at, 10);
        }
        QTest::mouseRelease(fixture_.window(), Qt::LeftButton, {}, at, 10);
    }
    // The scrollbar's handle held and pulled up a stretch.
    void drag_scrollbar() {
        // The pointer over the bar shows it; its handle then takes the press.
        auto* handle = scrollbar->property("contentItem").value<QQuickItem*>();
        ASSERT_NE(handle, nullptr);
        QPoint at = handle->mapToScene({handle->width() / 2, handle->height() / 2}).toPoint();
        QTest::mouseMove(fixture_.window(), at);
        QTest::mousePress(fixture_.window(), Qt::LeftButton, {}, at, 20);
        for (int step = 0; step < 10; ++step) {
            at.ry() -= 4;
            QTest::mouseMove(fixture_.window(), at, 20);
        }
        QTest::mouseRelease(fixture_.window(), Qt::LeftButton, {}, at, 20);
    }
    void page_up() {
        QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, list_point(0.5, 0.5).toPoint());
        settle();
        ASSERT_TRUE(list->hasActiveFocus());
        QTest::keyClick(fixture_.window(), Qt::Key_PageUp);
    }

    // Plays the scroll, rests the pointer, waits for the list and its scrollbar to come to rest, and
    // returns the frames the window draws in the next 2 s.
    std::size_t frames_at_rest(const std::function<void()>& scroll) {
        const qreal before = list->property("contentY").toReal();
        const auto moving = perf::quick::collect_frames(*fixture_.window());
        scroll();
        rest_pointer();
        const auto* handle = scrollbar->property("contentItem").value<QQuickItem*>();
        // The scrollbar fades out within a second of the last move.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!list->property("moving").toBool() &&
                                         !scrollbar->property("active").toBool() && handle->opacity() == 0,
                                     15000);
        }();
        EXPECT_LT(list->property("contentY").toReal(), before - 100) << "the list did not scroll";
        moving->collect();
        EXPECT_GT(moving->frames().size(), 0u) << "no frame was seen while the list moved";
        const auto frames = perf::quick::collect_frames(*fixture_.window());
        QTest::qWait(2000);
        frames->collect();
        return frames->frames().size();
    }

    QElapsedTimer clock_ = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    QQuickItem* list = nullptr;
    QQuickItem* scrollbar = nullptr;
};

TEST_P(IdleFramesTest, TheWindowDrawsNoFramesOnceAScrollHasEnded) {
    // Each scroll begins where the last one left the list, further up.
    EXPECT_LE(frames_at_rest([&] { wheel_up(10); }), kFewFrames) << "wheel";
    EXPECT_LE(frames_at_rest([&] { flick_down(); }), kFewFrames) << "flick";
    EXPECT_LE(frames_at_rest([&] { drag_scrollbar(); }), kFewFrames) << "scrollbar";
    EXPECT_LE(frames_at_rest([&] { page_up(); }), kFewFrames) << "Page Up";

    // Another channel puts a new list of rows in place under the same list.
    open_loaded("clipes", mixed_rows());
    settle();
    ASSERT_TRUE(list->property("atYEnd").toBool());
    EXPECT_LE(frames_at_rest([&] { wheel_up(10); }), kFewFrames) << "wheel in another channel";
}

INSTANTIATE_TEST_SUITE_P(, IdleFramesTest, ::testing::Values(Pointer::OnTheList, Pointer::Away),
                         [](const auto& info) {
                             return info.param == Pointer::OnTheList ? "OnTheList" : "Away";
                         });

}  // namespace
}  // namespace feature_messages::ui::testing
