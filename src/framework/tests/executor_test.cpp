/*
 * Follows work from a background executor back to an entity on the main thread. spawn() takes the
 * executor, a handle to the target, the work and a step that applies the result; that step waits
 * for the main loop and is skipped when the target is gone. A manual executor fixes the order of
 * steps, while real threads are lined up with promises instead of sleeps.
 */
#include "framework/executor.h"
#include "test_support/manual_executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <vector>

namespace framework {
namespace {

struct Target final : Entity {
    std::vector<int> results;
};

TEST(ExecutorTest, ABackgroundResultReturnsToTheMainThreadInsideAnUpdate) {
    test_support::ManualExecutor background;
    Target target;
    bool in_update_when_applied = false;
    spawn(
        background, Handle<Target>(&target), [] { return 42; },
        [&](Target& t, int value) {
            in_update_when_applied = in_update();
            t.results.push_back(value);
        });
    background.run_all();
    EXPECT_TRUE(target.results.empty());  // not yet: it travels through the main loop
    ASSERT_TRUE(run_until_idle());
    EXPECT_EQ(target.results, std::vector<int>{42});
    EXPECT_TRUE(in_update_when_applied);
}

TEST(ExecutorTest, AResultForADestroyedEntityIsDroppedQuietly) {
    test_support::ManualExecutor background;
    auto target = std::make_unique<Target>();
    bool applied = false;
    // The result is a unique_ptr, so this also shows that a value that can't be copied travels
    // through spawn().
    spawn(
        background, Handle<Target>(target.get()), [] { return std::make_unique<int>(1); },
        [&](Target&, std::unique_ptr<int>) { applied = true; });
    background.run_all();
    target.reset();
    ASSERT_TRUE(run_until_idle());
    EXPECT_FALSE(applied);

    // And when the entity goes while the work still runs on a real thread.
    ThreadPool pool("test-pool", 2);
    auto later = std::make_unique<Target>();
    std::promise<void> release;
    // A shared future can be copied into a job, which then keeps its own hold on the state it
    // waits for.
    auto released = release.get_future().share();
    spawn(
        pool, Handle<Target>(later.get()),
        [released] {
            released.wait();
            return 7;
        },
        [&](Target&, int) { applied = true; });
    // The target goes before the work is released, so the entity is certainly gone by the time a
    // result exists.
    later.reset();
    release.set_value();
    while (pending_main_jobs() == 0) std::this_thread::yield();
    ASSERT_TRUE(run_until_idle());
    EXPECT_FALSE(applied);
}

TEST(ExecutorTest, TheSequentialLaneKeepsPostOrderWhileThePoolRunsInParallel) {
    std::vector<int> order;
    std::mutex mutex;
    {
        SequentialLane lane("test-lane");
        for (int i = 0; i < 200; ++i) {
            lane.post([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(i);
            });
        }
        std::promise<void> done;
        // Posted last, so on a lane that keeps its order it runs after all 200 appends, and
        // waiting for it waits for them.
        lane.post([&] { done.set_value(); });
        done.get_future().wait();
    }
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);

    // Two blocked jobs on a pool of two: both must be running at once.
    ThreadPool pool("test-pool", 2);
    std::atomic<int> running{0};
    std::promise<void> both;
    std::atomic<bool> signalled{false};
    std::promise<void> release;
    auto released = release.get_future().share();
    for (int i = 0; i < 2; ++i) {
        pool.post([&, released] {
            // fetch_add returns the old count, so the second job to arrive sees 1 and reports. The
            // first can't have left by then, as it waits for `release`.
            if (running.fetch_add(1) == 1 && !signalled.exchange(true)) both.set_value();
            released.wait();
        });
    }
    // If the pool ran its jobs one after the other, this would block for good: the first job waits
    // for a release that comes only afterwards.
    both.get_future().wait();
    release.set_value();
}

}  // namespace
}  // namespace framework
