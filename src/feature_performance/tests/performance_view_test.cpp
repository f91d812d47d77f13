/*
 * Tests PerformanceView without its page, by reading its getters after moving fake time. A CPU
 * figure needs two readings: the CPU time gained between them, divided by the time passed. The
 * tests therefore show the view first, then raise cpu, then advance to the next tick. They also
 * cover what drops the earlier reading, how many timers are pending, and the scroll test's button
 * and texts.
 */
#include "feature_performance/performance_view.h"

#include <gtest/gtest.h>

#include "feature_performance/tests/performance_fixture.h"

namespace feature_performance {
namespace {

using testing::PerformanceTest;
using testing::scroll_result;
using namespace std::chrono;

TEST_F(PerformanceTest, ShowingReadsAtOnceAndTheCpuOnlyAfterTheNextTick) {
    EXPECT_EQ(view->private_memory_text(), "—");
    set_visible(true);
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(view->private_memory_text(), "1.5 MB");
    EXPECT_EQ(view->resident_memory_text(), "3.0 MB");
    EXPECT_EQ(view->cpu_text(), "—");
    EXPECT_EQ(view->uptime_text(), "01:02:05");

    // 250 ms of CPU over the 1000 ms between readings is 25%. Splitting the wait into 999 ms and 1
    // ms pins the tick to the full second.
    cpu = *cpu + milliseconds(250);
    advance(milliseconds(999));
    EXPECT_EQ(readings, 1);
    advance(milliseconds(1));
    EXPECT_EQ(readings, 2);
    EXPECT_EQ(view->last_cpu_percent(), 25.0);
    EXPECT_EQ(view->cpu_text(), "25.0%");
    EXPECT_EQ(view->uptime_text(), "01:02:06");

    // A second later again, from the new reading.
    cpu = *cpu + milliseconds(1500);
    // 1500 ms over this one second is 150%, as busy threads on several cores can add up to more
    // than 100. Measured from the first reading it would be 1750 ms over 2000 ms, or 87.5%.
    advance(seconds(1));
    EXPECT_EQ(view->cpu_text(), "150.0%");
}

TEST_F(PerformanceTest, HidingStopsTheSamplerAndForgetsThePreviousReading) {
    set_visible(true);
    cpu = *cpu + milliseconds(500);
    advance(seconds(1));
    EXPECT_EQ(view->last_cpu_percent(), 50.0);

    set_visible(false);
    EXPECT_FALSE(view->sampling());
    EXPECT_FALSE(view->last_reading());
    EXPECT_EQ(time.pending_timers(), 0u);
    // Had the old reading survived, showing again after 300 ms would give 300/300, or 100%, and
    // the tick after it 400 ms over 1300 ms, about 30.8%.
    cpu = *cpu + milliseconds(300);  // while hidden
    advance(milliseconds(300));
    EXPECT_EQ(readings, 2);

    // Shown again within the second: the earlier visit's figure, then one over the second after the show.
    set_visible(true);
    EXPECT_EQ(readings, 3);
    EXPECT_EQ(view->last_cpu_percent(), 50.0);
    // Only the 100 ms gained since the second show count, so the result is 10%.
    cpu = *cpu + milliseconds(100);
    advance(seconds(1));
    EXPECT_EQ(view->last_cpu_percent(), 10.0);
}

TEST_F(PerformanceTest, TheSameVisibilityTwiceChangesNothing) {
    // A new view starts hidden, so hiding it is already a repeat and takes no reading.
    set_visible(false);
    EXPECT_EQ(readings, 0);
    EXPECT_EQ(time.pending_timers(), 0u);
    set_visible(true);
    set_visible(true);
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(time.pending_timers(), 1u);
    // One reading from the show plus three ticks makes 4; a second sampler started by the repeated
    // show would raise the count.
    advance(seconds(3));
    EXPECT_EQ(readings, 4);
    EXPECT_EQ(time.pending_timers(), 1u);
}

TEST_F(PerformanceTest, FailedReadingsShowDashesAndRestartTheCpuMeasurement) {
    set_visible(true);
    cpu = *cpu + milliseconds(200);
    advance(seconds(1));
    EXPECT_EQ(view->cpu_text(), "20.0%");

    // Nothing read: the memory cards show the dash, the CPU card keeps its figure.
    cpu = std::nullopt;
    memory = std::nullopt;
    advance(seconds(1));
    EXPECT_EQ(view->private_memory_text(), "—");
    EXPECT_EQ(view->resident_memory_text(), "—");
    EXPECT_EQ(view->cpu_text(), "20.0%");
    EXPECT_FALSE(view->last_reading());

    // The next good reading starts over; the one after it measures again.
    cpu = seconds(20);
    advance(seconds(1));
    EXPECT_EQ(view->cpu_text(), "20.0%");
    // One second less than the reading before would be -100%; the figure stops at zero.
    cpu = seconds(19);  // went backwards
    advance(seconds(1));
    EXPECT_EQ(view->cpu_text(), "0.0%");
}

TEST_F(PerformanceTest, AReleasedViewStopsItsSampler) {
    set_visible(true);
    EXPECT_EQ(time.pending_timers(), 1u);
    // The pending timer goes with the view, so the two seconds that follow add no reading to the
    // first.
    view.reset();
    EXPECT_EQ(time.pending_timers(), 0u);
    advance(seconds(2));
    EXPECT_EQ(readings, 1);
}

TEST_F(PerformanceTest, TheButtonAsksForATestUnlessOneRuns) {
    int asked = 0;
    auto subscription =
        framework::subscribe<PerformanceEvent>(*view, [&](const PerformanceEvent&) { ++asked; });
    view->runScrollTest();
    // The event is counted only after the queue has been drained, so the test does not depend on
    // when it is delivered.
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(asked, 1);
    framework::update([&] { view->set_scroll_test_running(true); });
    view->runScrollTest();
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(asked, 1);
}

TEST_F(PerformanceTest, TheResultLineInBothLanguages) {
    EXPECT_EQ(view->scroll_test_result_text(), "No test has run in this session.");
    EXPECT_EQ(view->scroll_test_description(), "Scrolls the message list for 5 s and measures every frame.");
    framework::update([&] { view->set_scroll_result(scroll_result()); });
    EXPECT_EQ(view->scroll_test_result_text(), "60 frames/s · draw p95 4.20 ms · interval p95 16.73 ms");

    // Shown before the observer is attached, so the change from showing is not counted, and a
    // memory sample exists for the last check.
    set_visible(true);
    int changes = 0;
    auto observation = framework::observe(*view, [&] { ++changes; });
    // No fake time passes here, so the sampler cannot tick and the single change comes from the
    // language.
    speak(core_i18n::Language::PtBr);
    EXPECT_EQ(changes, 1) << "the figures follow the language";
    EXPECT_EQ(view->scroll_test_result_text(), "60 quadros/s · desenho p95 4,20 ms · intervalo p95 16,73 ms");
    EXPECT_EQ(view->private_memory_text(), "1,5 MB");
}

}  // namespace
}  // namespace feature_performance
