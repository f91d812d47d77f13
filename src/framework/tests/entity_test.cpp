/*
 * Pins down when the effects of entities are delivered. Inside update() they wait until the
 * outermost update ends; outside it they run before the raising call returns. The tests record
 * calls in logs and counters and compare them, covering merged notifies, separate events, nested
 * updates, ended subscriptions, destroyed entities and the Qt signal. The results of observe() and
 * subscribe() are held in locals, because dropping one ends the subscription.
 */
#include "framework/entity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace framework {
namespace {

struct Counter final : Entity {
    int value = 0;
    // Assigns before notifying, since outside an update the observers run inside notify() and have
    // to see the new value. Setting an equal value notifies as well.
    void set(int v) {
        value = v;
        notify();
    }
};

struct Said {
    std::string text;
};

struct Speaker final : Entity {
    void say(std::string text) { emit_event(Said{std::move(text)}); }
};

TEST(EntityTest, AnObserverNotifiedInsideAHandlerRunsAfterTheHandlersLastStep) {
    Counter counter;
    std::vector<std::string> log;
    int seen_by_observer = -1;
    auto sub = observe(counter, [&] {
        log.push_back("observer");
        seen_by_observer = counter.value;
        // A classic fault: an observer that writes back would be overwritten by
        // the handler's later steps if it ran in the middle of the handler.
        counter.value += 100;
    });
    update([&] {
        counter.set(1);
        log.push_back("after first set");
        counter.set(2);
        log.push_back("handler end");
    });
    EXPECT_EQ(log, (std::vector<std::string>{"after first set", "handler end", "observer"}));
    EXPECT_EQ(seen_by_observer, 2);
    // One delivery on top of the last set: 2 + 100.
    EXPECT_EQ(counter.value, 102);
}

TEST(EntityTest, NotifiesOfOneEntityMergeWhileEventsNeverDo) {
    Counter counter;
    Speaker speaker;
    int notified = 0;
    std::vector<std::string> heard;
    auto a = observe(counter, [&] { ++notified; });
    auto b = subscribe<Said>(speaker, [&](const Said& s) { heard.push_back(s.text); });
    update([&] {
        counter.set(1);
        speaker.say("x");
        counter.set(2);
        speaker.say("x");
        counter.set(3);
    });
    // Three notifies waiting in one update collapse into one call, whereas both events arrive
    // although their texts are equal.
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"x", "x"}));
    // Merging reaches only as far as the delivery; a notify in a later update counts afresh.
    update([&] { counter.set(4); });
    EXPECT_EQ(notified, 2);
}

TEST(EntityTest, EffectsKeepTheirOrderAcrossEntitiesAndNestedUpdates) {
    Speaker first;
    Speaker second;
    Counter counter;
    std::vector<std::string> order;
    auto s1 = subscribe<Said>(first, [&](const Said& s) {
        order.push_back("first:" + s.text);
        // Raised while effects are being delivered: queued behind what is already waiting.
        second.say("from-first");
    });
    auto s2 = subscribe<Said>(second, [&](const Said& s) { order.push_back("second:" + s.text); });
    auto s3 = observe(counter, [&] { order.push_back("counter"); });
    update([&] {
        second.say("a");
        update([&] { first.say("b"); });  // a nested update delivers nothing by itself
        EXPECT_TRUE(order.empty());
        counter.set(1);
    });
    // When the outer update ends, the queue holds "a", "b" and the counter's notify. Handling "b"
    // appends "from-first" behind them, so it comes fourth.
    EXPECT_EQ(order, (std::vector<std::string>{"second:a", "first:b", "counter", "second:from-first"}));
}

TEST(EntityTest, DroppedSubscriptionsAndDestroyedEntitiesReceiveNothing) {
    auto counter = std::make_unique<Counter>();
    int calls = 0;
    Subscription kept = observe(*counter, [&] { ++calls; });
    {
        // Ends at the brace, before anything is notified, so its 100 never reaches `calls`.
        Subscription dropped = observe(*counter, [&] { calls += 100; });
    }
    update([&] { counter->set(1); });
    EXPECT_EQ(calls, 1);

    // Notified, then destroyed before delivery: the queued effect is dropped.
    update([&] {
        counter->set(2);
        counter.reset();
    });
    EXPECT_EQ(calls, 1);
    kept.reset();  // ending a subscription after its entity is gone is harmless
}

TEST(EntityTest, ASubscriberCancelledByAnEarlierOneIsSkipped) {
    Speaker speaker;
    std::vector<int> calls;
    // Declared before `first`, whose callback refers to it, but filled afterwards, so that `first`
    // is registered earlier and runs earlier.
    Subscription second;
    auto first = subscribe<Said>(speaker, [&](const Said&) {
        calls.push_back(1);
        second.reset();
    });
    second = subscribe<Said>(speaker, [&](const Said&) { calls.push_back(2); });
    update([&] { speaker.say("x"); });
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST(EntityTest, OutsideAnUpdateEffectsAreDeliveredAtOnce) {
    Counter counter;
    int calls = 0;
    auto sub = observe(counter, [&] { ++calls; });
    // No update is open, so the effect runs within this call and the check needs no event loop.
    counter.set(1);
    EXPECT_EQ(calls, 1);
}

TEST(EntityTest, DeliveredNotificationsReachQtBindings) {
    Counter counter;
    int signalled = 0;
    // The counter is also the context object, so the connection ends with it. The signal follows
    // the merged delivery, not each notify.
    QObject::connect(&counter, &Entity::changed, &counter, [&] { ++signalled; });
    update([&] {
        counter.set(1);
        EXPECT_EQ(signalled, 0);
        counter.set(2);
    });
    EXPECT_EQ(signalled, 1);
}

}  // namespace
}  // namespace framework
