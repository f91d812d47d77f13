/*
 * Checks how a `SwappableSource` stands in for whichever source it currently holds. Calls go
 * through to that source and its answers come back unchanged, while the one listener it keeps has
 * to follow a swap to the new source. The fakes record their subscribes and cancels and can send
 * through outdated listeners, so a test can tell a cancelled inner subscription from an event that
 * was filtered out. Later tests cover releasing the replaced source, swapping to the same source
 * twice, and swaps racing forwarded calls.
 */
#include "core_guilds/swappable_source.h"

#include <gtest/gtest.h>

#include <thread>

#include "core_guilds/example_data.h"
#include "core_guilds/signed_out_source.h"
#include "script_test_support.h"

namespace core_guilds {
namespace {

using testing::EventRecorder;

// A source that keeps every listener it was given, so a test can still send
// through one that was replaced, and answers with its own name.
class FakeSource final : public Source {
public:
    explicit FakeSource(std::string name) : name_(std::move(name)) {}
    ~FakeSource() override {
        // Runs before the members are destroyed, so the hook still finds the fake whole; an empty
        // hook is skipped.
        if (on_destroy) on_destroy();
    }

    std::function<void()> on_destroy;

    // Sends through the newest listener that is not cancelled.
    void send(const SourceEvent& event) {
        const std::lock_guard lock(mutex_);
        // Looks at the last entry alone: once the newest listener is cancelled the event is
        // dropped, with no fallback to an older one. The listener runs under `mutex_`, so it must
        // not subscribe or cancel on this same fake, which would lock the mutex twice.
        if (!listeners_.empty() && !cancelled_.back()) listeners_.back()(event);
    }
    // Sends through listener number `index`, even a replaced or cancelled one.
    void send_through(std::size_t index, const SourceEvent& event) {
        const std::lock_guard lock(mutex_);
        // Skips the cancelled flag, so a drop seen in a test comes from the listener itself. `at`
        // throws for an index that was not handed out yet.
        listeners_.at(index)(event);
    }
    std::size_t subscribes() const {
        const std::lock_guard lock(mutex_);
        return listeners_.size();
    }
    bool cancelled(std::size_t index) const {
        const std::lock_guard lock(mutex_);
        return cancelled_.at(index);
    }

    Subscription subscribe(Listener listener) override {
        const std::lock_guard lock(mutex_);
        listeners_.push_back(std::move(listener));
        // Both vectors grow together and nothing is erased, so an index names the same
        // subscription for the fake's whole life.
        cancelled_.push_back(false);
        // Holds a bare `this`: a cancel has to run while the fake is still alive.
        return Subscription([this, index = listeners_.size() - 1] {
            const std::lock_guard lock(mutex_);
            cancelled_[index] = true;
        });
    }
    // The name travels as `me`, which lets a test see which source answered.
    SourceResult<Snapshot> snapshot() override { return Snapshot{{}, {}, PersonId(name_)}; }
    SourceResult<void> join_room(const ServerId&, const RoomId&) override { return {}; }
    SourceResult<void> leave_room() override { return {}; }
    SourceResult<void> set_microphone(bool) override { return {}; }
    SourceResult<void> set_audio(bool) override { return {}; }
    SourceResult<void> set_live(bool) override { return {}; }
    SourceResult<void> mark_read(const ServerId&, const ChannelId&) override {
        // Fails with its own name inside, so a test can check that the error was forwarded as it
        // was.
        return std::unexpected(SourceError::not_found(name_));
    }
    SourceResult<std::vector<Message>> messages(const ServerId&, const ChannelId&) override {
        return std::vector<Message>{Message("1", name_, "", "")};
    }
    SourceResult<Message> send_message(const ServerId&, const ChannelId&, const NewMessage& m) override {
        return Message("sent", name_, "", m.text);
    }
    SourceResult<void> react(const ServerId&, const ChannelId&, const MessageId&, std::string_view,
                             bool) override {
        return {};
    }
    std::optional<std::chrono::milliseconds> poll_interval() override { return std::chrono::seconds(10); }
    SourceResult<std::vector<ThreadActivity>> threads() override { return std::vector<ThreadActivity>{}; }

private:
    std::string name_;
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
    std::vector<bool> cancelled_;
};

const SourceEvent kSpeaking = SourceEvent::Speaking{PersonId("ana")};

TEST(SwappableSourceTest, ForwardsToTheCurrentSourceWithResultsUnchanged) {
    auto a = std::make_shared<FakeSource>("a");
    SwappableSource swappable(std::make_shared<SignedOutSource>());
    EXPECT_EQ(swappable.snapshot().value(), Snapshot{});
    EXPECT_EQ(swappable.join_room(ServerId("s"), RoomId("r")).error(), SourceError::not_signed_in());
    EXPECT_FALSE(swappable.poll_interval());

    // From here on the answers must be the fake's: `me` and the error carry its name, and a poll
    // interval is now present.
    swappable.set_source(a);
    EXPECT_EQ(swappable.snapshot().value().me, PersonId("a"));
    EXPECT_EQ(swappable.mark_read(ServerId("s"), ChannelId("c")).error(), SourceError::not_found("a"));
    EXPECT_EQ(swappable.send_message(ServerId("s"), ChannelId("c"), {"oi"}).value().text, "oi");
    EXPECT_EQ(swappable.poll_interval(), std::chrono::seconds(10));
    EXPECT_EQ(a->subscribes(), 0u) << "no listener, no subscribe";
}

TEST(SwappableSourceTest, TheListenerMovesToEveryNewSourceAndOldFiltersGoSilent) {
    EventRecorder recorder;
    auto a = std::make_shared<FakeSource>("a");
    auto b = std::make_shared<FakeSource>("b");
    SwappableSource swappable(std::make_shared<SignedOutSource>());
    auto subscription = swappable.subscribe(recorder.listener());

    // The subscribe came before `a` was in place, so a count of one shows that the swap itself
    // passed the listener on.
    swappable.set_source(a);
    ASSERT_EQ(a->subscribes(), 1u);
    a->send(kSpeaking);
    EXPECT_EQ(recorder.count(), 1u);

    swappable.set_source(b);
    EXPECT_TRUE(a->cancelled(0));
    // Goes round the cancelled flag, so what has to stop this event is the filter around the
    // listener, not the fake.
    a->send_through(0, kSpeaking);
    EXPECT_EQ(recorder.count(), 1u) << "an event the old source still sends is dropped";
    b->send(SourceEvent::Reconnecting{true});
    ASSERT_EQ(recorder.count(), 2u);
    EXPECT_EQ(recorder.events()[1], SourceEvent(SourceEvent::Reconnecting{true}));
}

TEST(SwappableSourceTest, OnlyTheNewestSubscriptionsListenerHearsAndOnlyItsCancelCounts) {
    EventRecorder first;
    EventRecorder second;
    auto a = std::make_shared<FakeSource>("a");
    SwappableSource swappable(a);
    auto first_subscription = swappable.subscribe(first.listener());
    // Gives `a` a second entry, index 1, and must cancel index 0.
    auto second_subscription = swappable.subscribe(second.listener());
    EXPECT_TRUE(a->cancelled(0));
    a->send_through(0, kSpeaking);
    a->send(kSpeaking);
    EXPECT_EQ(first.count(), 0u);
    EXPECT_EQ(second.count(), 1u);

    // This subscription is already superseded, so its cancel must leave index 1 attached; clearing
    // whatever listener is current would silence `second` here.
    std::move(first_subscription).cancel();
    a->send(kSpeaking);
    EXPECT_EQ(second.count(), 2u) << "a stale cancel changes nothing";
    EXPECT_FALSE(a->cancelled(1));

    std::move(second_subscription).cancel();
    EXPECT_TRUE(a->cancelled(1));
    a->send_through(1, kSpeaking);
    EXPECT_EQ(second.count(), 2u);
    // The listener is cancelled by now, and `a` stays at the two subscribes made above.
    swappable.set_source(std::make_shared<FakeSource>("b"));
    EXPECT_EQ(a->subscribes(), 2u);
}

TEST(SwappableSourceTest, DroppingTheSubscriptionKeepsTheListenerAttached) {
    EventRecorder recorder;
    auto a = std::make_shared<FakeSource>("a");
    SwappableSource swappable(a);
    {
        // Leaving the scope without `cancel()` is the case under test: destroying the subscription
        // must not detach the listener.
        auto dropped = swappable.subscribe(recorder.listener());
    }
    a->send(kSpeaking);
    EXPECT_EQ(recorder.count(), 1u);
    EXPECT_FALSE(a->cancelled(0));
}

TEST(SwappableSourceTest, ACancelAfterTheSwappableSourceIsGoneDoesNothing) {
    auto a = std::make_shared<FakeSource>("a");
    // Declared outside the block so that it outlives the swappable source it came from.
    Subscription subscription;
    {
        SwappableSource swappable(a);
        subscription = swappable.subscribe(EventRecorder().listener());
    }
    EXPECT_TRUE(a->cancelled(0)) << "the swappable source's end cancels its inner subscription";
    std::move(subscription).cancel();
}

TEST(SwappableSourceTest, TheReplacedSourceIsReleasedOutsideTheLock) {
    auto swappable = std::make_shared<SwappableSource>(std::make_shared<SignedOutSource>());
    auto old = std::make_shared<FakeSource>("old");
    auto forwarded = std::make_shared<std::atomic<bool>>(false);
    // A source whose end waits on another thread (as a source joining its
    // threads does) that calls through the swappable source.
    old->on_destroy = [forwarded, weak = std::weak_ptr<SwappableSource>(swappable)] {
        auto done = std::make_shared<testing::Flag>();
        std::thread caller([forwarded, weak, done] {
            if (auto s = weak.lock()) *forwarded = s->snapshot().has_value();
            done->raise();
        });
        // If the swap held its lock while destroying `old`, the caller would block in
        // `snapshot()`. Detaching after a failed wait lets the test fail on `forwarded` instead of
        // hanging in `join`. What the thread uses is captured by value, so it stays valid after a
        // detach.
        if (done->wait()) {
            caller.join();
        } else {
            caller.detach();
        }
    };
    swappable->set_source(old);
    // Leaves the swappable source as the last owner, so the swap below is what runs `on_destroy`.
    old.reset();
    swappable->set_source(std::make_shared<FakeSource>("new"));
    EXPECT_TRUE(*forwarded);
}

TEST(SwappableSourceTest, SwappingToTheSameExampleSourceAgainKeepsItsEventsFlowing) {
    EventRecorder recorder;
    auto example = build_example_data();
    example->set_room_script(true);
    SwappableSource swappable(example);
    auto subscription = swappable.subscribe(recorder.listener());
    // The second subscribe on the example replaces its listener; cancelling
    // the first one afterwards must not clear the newer listener.
    swappable.set_source(example);
    ASSERT_TRUE(swappable.leave_room().has_value());
    EXPECT_EQ(recorder.count(), 1u);
}

TEST(SwappableSourceTest, SwapsSubscribesAndCancelsRaceForwardedCalls) {
    constexpr int kRounds = 300;
    std::vector<std::shared_ptr<FakeSource>> sources;
    for (const auto* name : {"a", "b", "c"}) sources.push_back(std::make_shared<FakeSource>(name));
    auto example = build_example_data();
    example->set_room_script(true);
    SwappableSource swappable(sources[0]);

    // Sized before the threads start and not resized, so the recorders stay in place while
    // listeners refer to them.
    std::vector<EventRecorder> old_listeners(kRounds);
    std::vector<std::thread> threads;
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            // Rounds 3, 7, 11 and so on pick the example; the others pick a fake by `i % 3`, so
            // round 4 takes "b".
            if (i % 4 == 3) {
                swappable.set_source(example);
            } else {
                swappable.set_source(sources[i % 3]);
            }
        }
    });
    threads.emplace_back([&] {
        for (int i = 0; i < kRounds; ++i) {
            auto subscription = swappable.subscribe(old_listeners[i].listener());
            // Odd rounds just drop the subscription, which leaves the listener attached. Round 299
            // is odd, so one old listener is still in place when the threads end.
            if (i % 2 == 0) std::move(subscription).cancel();
        }
    });
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                EXPECT_TRUE(swappable.snapshot().has_value());
                EXPECT_TRUE(swappable.messages(ServerId("s"), ChannelId("c")).has_value());
                EXPECT_TRUE(swappable.set_live(false).has_value());
                (void)swappable.poll_interval();
            }
        });
    }
    for (const auto& source : sources) {
        // Copies the shared pointer, since the loop's reference is gone before the thread
        // finishes.
        threads.emplace_back([&, source] {
            for (int i = 0; i < kRounds; ++i) source->send(kSpeaking);
        });
    }
    for (auto& thread : threads) thread.join();

    // Taken after the joins, when no thread sends any more; whatever an old listener hears beyond
    // these counts is a leak through a stale filter.
    std::vector<std::size_t> heard_before;
    for (const auto& listener : old_listeners) heard_before.push_back(listener.count());
    EventRecorder newest;
    auto subscription = swappable.subscribe(newest.listener());
    // The swapping thread ended on the example, as 299 % 4 is 3, so `newest` was first attached
    // there; this swap moves it to "b".
    swappable.set_source(sources[1]);
    for (const auto& source : sources) source->send(kSpeaking);
    // Replays through the listeners "b" was ever given. Just the last, added by the swap above,
    // may pass, which takes `newest` from 1 to 2.
    for (std::size_t i = 0; i < sources[1]->subscribes(); ++i) sources[1]->send_through(i, kSpeaking);
    // The example is no longer the current source, so its event must not raise a count.
    ASSERT_TRUE(example->leave_room().has_value());

    EXPECT_EQ(newest.count(), 2u) << "one through the current filter, one through the same filter by index";
    for (std::size_t i = 0; i < old_listeners.size(); ++i)
        EXPECT_EQ(old_listeners[i].count(), heard_before[i]) << i;
}

}  // namespace
}  // namespace core_guilds
