/*
 * Checks when BenchFlags records that the window left the front: hiding and inactivity count only
 * while running is set, and the record is not undone by showing the window again.
 */
#include "app/bench_hooks.h"

#include <gtest/gtest.h>

#include <QWindow>

namespace app::bench {
namespace {

TEST(BenchHooksTest, TheWindowLeavesTheFrontOnlyOnceTheRunHasStarted) {
    struct Case {
        const char* name;
        bool running;
        bool hidden;
        bool left_front;
    };
    const Case cases[] = {
        {"hidden before the first frame", false, true, false},
        {"shown before the first frame", false, false, false},
        {"hidden during the run", true, true, true},
        {"shown again during the run", true, false, false},
    };
    for (const auto& c : cases) {
        // Each row starts from new flags, since left_front would otherwise carry over from the row
        // before.
        BenchFlags flags{.running = c.running};
        on_hidden(c.hidden, flags);
        EXPECT_EQ(flags.left_front, c.left_front) << c.name;
    }
}

TEST(BenchHooksTest, AWindowNotInFrontAtTheFirstFrameCountsAtOnceAndStaysCounted) {
    QWindow window;  // never shown, so hidden and inactive
    BenchFlags flags;
    on_activation(window, flags);
    EXPECT_FALSE(flags.left_front);
    // mark_running looks at the window itself: the inactivity reported earlier was ignored, and no
    // further activation event may come to report it.
    mark_running(window, flags);
    EXPECT_TRUE(flags.running);
    EXPECT_TRUE(flags.left_front);
    on_hidden(false, flags);
    EXPECT_TRUE(flags.left_front);
}

TEST(BenchHooksTest, AnInactiveWindowDuringTheRunLeavesTheFront) {
    QWindow window;
    BenchFlags flags{.running = true};
    on_activation(window, flags);
    EXPECT_TRUE(flags.left_front);
}

}  // namespace
}  // namespace app::bench
