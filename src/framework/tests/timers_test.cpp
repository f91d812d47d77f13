/*
 * Checks one-shot timers on a fake clock moved by hand and on the real Qt event loop. advance()
 * fires each due timer at its own deadline, not at the end of the jump, so a timer started by a
 * firing one can still fire within the same advance. Callbacks have to run inside an update, and
 * cancelled or dropped timers stay silent.
 */
#include "framework/timers.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <string>
#include <vector>

#include "framework/update.h"
#include "test_support/fake_time.h"

namespace framework {
namespace {

using namespace std::chrono_literals;

TEST(TimersTest, FakeTimeFiresDueTimersAtTheirOwnDeadlinesInOrder) {
    test_support::FakeTime time;
    const Instant start = time.now();
    std::vector<std::string> fired;
    // Keeps the handles, since dropping one stops its timer.
    std::vector<Timer> timers;
    timers.push_back(
        time.start(3s, [&] { fired.push_back("3s@" + std::to_string((time.now() - start) / 1s)); }));
    timers.push_back(time.start(1s, [&] {
        EXPECT_TRUE(in_update());
        fired.push_back("1s@" + std::to_string((time.now() - start) / 1s));
        // Re-armed from inside a firing timer: due within the same advance.
        timers.push_back(time.start(1s, [&] { fired.push_back("rearmed"); }));
    }));
    timers.push_back(time.start(1s, [&] { fired.push_back("1s-second"); }));
    Timer cancelled = time.start(2s, [&] { fired.push_back("cancelled"); });
    cancelled.cancel();

    time.advance(2500ms);
    // By 2.5 s both 1 s timers have fired in the order they were started, and the re-armed one at
    // 2 s. The 3 s timer was started first but still waits.
    EXPECT_EQ(fired, (std::vector<std::string>{"1s@1", "1s-second", "rearmed"}));
    EXPECT_EQ(time.now() - start, 2500ms);
    time.advance(500ms);
    EXPECT_EQ(fired.back(), "3s@3");
    EXPECT_EQ(time.pending_timers(), 0u);
}

TEST(TimersTest, DroppingATimerHandleStopsIt) {
    test_support::FakeTime time;
    int fired = 0;
    {
        Timer t = time.start(1s, [&] { ++fired; });
    }
    time.advance(2s);
    EXPECT_EQ(fired, 0);
    const auto utc_before = time.utc_now();
    time.advance(1h);
    EXPECT_EQ(time.utc_now() - utc_before, 1h);
}

TEST(TimersTest, QtTimersFireOnceInsideAnUpdateAndCanBeCancelled) {
    int fired = 0;
    bool inside = false;
    Timer t = qt_timers().start(0ms, [&] {
        ++fired;
        inside = in_update();
    });
    Timer cancelled = qt_timers().start(0ms, [&] { fired += 100; });
    cancelled.cancel();
    // Ends as soon as the timer fires; the limit of 100 rounds makes a timer that never fires fail
    // the test instead of hanging it.
    for (int i = 0; i < 100 && fired == 0; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // One more round gives the cancelled timer a chance to show up if it were still armed.
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(inside);
}

}  // namespace
}  // namespace framework
