/*
 * Sends values into unbounded channels, from the test itself or from plain threads, and checks
 * what the handler records on the main thread. A sent value reaches its handler only while the
 * test pumps the main loop with run_until_idle() or processEvents(), so each check of a delivery
 * comes after that. The cases cover order, one update per value, a late handler, closing from
 * inside and outside the handler, and destruction during sends. Handlers capture locals by
 * reference, so those locals have to outlive the pumping.
 */
#include "framework/channel.h"

#include <gtest/gtest.h>
#include <QCoreApplication>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/entity.h"

namespace framework {
namespace {

TEST(ChannelTest, ValuesFromManyThreadsArriveInSendOrderPerSender) {
    constexpr int kSenders = 4;
    constexpr int kValues = 500;
    constexpr int kAhead = 50;  // how far a sender may run ahead of the deliveries
    auto [sender, receiver] = UnboundedChannel<std::pair<int, int>>::create();
    std::vector<std::vector<int>> seen(kSenders);
    // Written by the handler and read by the sender threads, hence atomic; `seen` needs no lock
    // because the senders never touch it.
    std::vector<std::atomic<int>> delivered(kSenders);
    receiver.set_handler([&](std::pair<int, int> v) {
        seen[static_cast<std::size_t>(v.first)].push_back(v.second);
        delivered[static_cast<std::size_t>(v.first)].fetch_add(1);
    });
    // Each sender waits for the deliveries to catch up now and then, so values
    // are handed over while the senders still send, as in the program.
    std::atomic<int> running{kSenders};
    std::vector<std::thread> threads;
    for (int t = 0; t < kSenders; ++t) {
        // `sender` and `t` are copied into each thread; a reference to `t` would change as the
        // loop goes on. A sender about to send value 51 waits until at least one of its values was
        // handled, since 51 - 0 > 50.
        threads.emplace_back([&, sender, t] {
            for (int i = 0; i < kValues; ++i) {
                while (i - delivered[static_cast<std::size_t>(t)].load() > kAhead) std::this_thread::yield();
                ASSERT_TRUE(sender.send({t, i}));
            }
            running.fetch_sub(1);
        });
    }
    while (running.load() > 0) QCoreApplication::processEvents();
    for (auto& thread : threads) thread.join();
    // The senders are done, but their last values may still wait in the channel, so the loop runs
    // dry before the counts are compared.
    ASSERT_TRUE(run_until_idle());
    for (const auto& per_sender : seen) {
        ASSERT_EQ(per_sender.size(), static_cast<std::size_t>(kValues));
        for (int i = 0; i < kValues; ++i) EXPECT_EQ(per_sender[static_cast<std::size_t>(i)], i);
    }
}

struct Sink final : Entity {
    std::vector<int> applied;
};

TEST(ChannelTest, EachValueIsHandledInItsOwnUpdate) {
    auto [sender, receiver] = UnboundedChannel<int>::create();
    Sink sink;
    std::vector<std::string> log;
    // back() is valid because the handler appends before it notifies.
    auto sub = observe(sink, [&] { log.push_back("observed " + std::to_string(sink.applied.back())); });
    receiver.set_handler([&](int v) {
        log.push_back("handle " + std::to_string(v));
        sink.applied.push_back(v);
        sink.notify();
    });
    sender.send(1);
    sender.send(2);
    ASSERT_TRUE(run_until_idle());
    // Had both values shared one update, their notifies would have merged into a single
    // observation after "handle 2".
    EXPECT_EQ(log, (std::vector<std::string>{"handle 1", "observed 1", "handle 2", "observed 2"}));
}

TEST(ChannelTest, ValuesSentBeforeTheHandlerWaitAndSendsAfterCloseFail) {
    auto [sender, receiver] = UnboundedChannel<int>::create();
    ASSERT_TRUE(sender.send(1));
    std::vector<int> got;
    receiver.set_handler([&](int v) { got.push_back(v); });
    ASSERT_TRUE(run_until_idle());
    EXPECT_EQ(got, std::vector<int>{1});
    {
        // The moved-to receiver ends at the closing brace, while `sender` lives on and has to
        // report the failure.
        auto moved = std::move(receiver);
    }
    EXPECT_FALSE(sender.send(2));
    EXPECT_FALSE(Sender<int>().send(3));
}

TEST(ChannelTest, AnEmptyReceiverTakesAHandlerAndClosesQuietly) {
    Receiver<int> empty;
    bool called = false;
    empty.set_handler([&](int) { called = true; });
    empty.close();
    ASSERT_TRUE(run_until_idle());
    EXPECT_FALSE(called);
}

TEST(ChannelTest, AHandlerMayCloseItsOwnReceiver) {
    auto [sender, receiver] = UnboundedChannel<int>::create();
    std::vector<int> got;
    receiver.set_handler([&](int v) {
        got.push_back(v);
        // Both values were sent before the loop ran, so this close has to drop one that is already
        // waiting.
        receiver.close();
    });
    sender.send(1);
    sender.send(2);
    ASSERT_TRUE(run_until_idle());
    EXPECT_EQ(got, std::vector<int>{1});
}

TEST(ChannelTest, SendsRacingTheReceiversDestructionStayClean) {
    for (int round = 0; round < 20; ++round) {
        auto channel = UnboundedChannel<std::string>::create();
        // Held by pointer so that the test can destroy it while the threads may still be sending.
        auto receiver = std::make_unique<Receiver<std::string>>(std::move(channel.second));
        std::atomic<int> handled{0};
        receiver->set_handler([&](std::string) { ++handled; });
        std::atomic<bool> go{false};
        std::vector<std::thread> senders;
        for (int t = 0; t < 3; ++t) {
            senders.emplace_back([&, sender = channel.first] {
                while (!go.load()) std::this_thread::yield();
                // The result is ignored: sends start to fail at some point that differs from round
                // to round.
                for (int i = 0; i < 300; ++i) sender.send("value " + std::to_string(i));
            });
        }
        go = true;
        QCoreApplication::processEvents();
        receiver.reset();
        for (auto& thread : senders) thread.join();
        // Read after the joins, when no send can still be under way, so any later increase would
        // be a delivery to the destroyed receiver.
        const int before = handled.load();
        ASSERT_TRUE(run_until_idle());
        EXPECT_EQ(handled.load(), before);  // nothing reaches a destroyed receiver
    }
}

}  // namespace
}  // namespace framework
