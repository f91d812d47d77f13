/*
 * Checks that events a source pushes from a thread of its own reach the Shell in the order sent,
 * and that pushing may go on while the Shell is destroyed and after. The producer threads hold a
 * copy of the source's listener, and the test's own thread then runs the queue. The last test
 * takes another path: an update event becomes a window toast and a system notification with the
 * same text.
 */
#include <thread>

#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

core_guilds::SourceEvent speaking(int n) {
    return core_guilds::SourceEvent::Speaking{core_guilds::PersonId("p" + std::to_string(n))};
}

TEST_F(ShellTest, EventsFromAnotherThreadAreAppliedInSendOrder) {
    make_shell();
    settle();
    std::vector<std::string> seen;
    framework::Subscriptions watch;
    watch += framework::observe(shell->room_signals(), [&] {
        if (const auto& who = shell->room_signals().speaking()) seen.push_back(who->text());
    });
    constexpr int kEvents = 200;
    std::thread producer([listener = source->listener] {
        for (int n = 0; n < kEvents; ++n) listener(speaking(n));
    });
    // Joined before settle, so all 200 events have been sent when the results are counted.
    producer.join();
    settle();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kEvents));
    for (int n = 0; n < kEvents; ++n) EXPECT_EQ(seen[static_cast<std::size_t>(n)], "p" + std::to_string(n));
}

TEST_F(ShellTest, ShellDestroyedWhileASourceThreadPushes) {
    make_shell();
    settle();
    std::atomic<bool> stop = false;
    std::thread producer([listener = source->listener, &stop] {
        int n = 0;
        while (!stop) listener(speaking(n++));
    });
    framework::run_until_idle(50);
    platform::log::Capture log;
    shell.reset();
    framework::run_until_idle();
    // Set only after the Shell is gone, so the pushes span its destruction; the join then keeps
    // `stop` alive for the thread's last look.
    stop = true;
    producer.join();
    EXPECT_TRUE(framework::run_until_idle());
    EXPECT_TRUE(log.events().empty()) << "events after the Shell are dropped without a log";
}

TEST_F(ShellTest, UpdateToastsGoToTheSystemAndTheWindow) {
    make_shell();
    settle();
    in_update([&] {
        shell->updates().emit_event(
            feature_updates::UpdatesEvent{feature_updates::UpdatesEvent::Ready{"2.0.1"}});
    });
    ASSERT_EQ(notifier->sent.size(), 1u);
    ASSERT_EQ(shell->toast_list().toasts().size(), 1u);
    EXPECT_EQ(shell->toast_list().toasts()[0].message, "Version 2.0.1 is ready. Restart Tavix to update.");
    EXPECT_EQ(notifier->sent[0].second, shell->toast_list().toasts()[0].message);
}

}  // namespace
}  // namespace app::shell::testing
