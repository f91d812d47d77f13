#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"

namespace app::shell::testing {
namespace {

using mascot_reactions::MascotState;

// The fixture's fake timers, counting how many the Shell starts.
class CountingTimers final : public framework::Timers {
public:
    explicit CountingTimers(framework::FakeTime& time) : time_(time) {}
    framework::Timer start(std::chrono::nanoseconds delay, framework::Job on_fire) override {
        ++started;
        return time_.start(delay, std::move(on_fire));
    }
    int started = 0;

private:
    framework::FakeTime& time_;
};

class MascotDrivingTest : public ShellTest {
protected:
    void make(bool automated = false) {
        auto s = start();
        s.timers = &timers;
        s.unattended = automated;
        make_shell(1200, std::move(s), false);
        settle();
    }
    void trigger(std::string_view id) {
        in_update([&] { shell->trigger_mascot(id); });
    }
    [[nodiscard]] std::optional<QString> caption() const { return shell->room_bar_view().mascot_caption(); }

    CountingTimers timers{time};
};

TEST_F(MascotDrivingTest, OneTimerPerDeadlineOnlyInARoom) {
    make();
    trigger("mic-on");
    EXPECT_EQ(caption(), QString("Microphone on")) << "outside a room the bar still shows the cue";
    EXPECT_EQ(timers.started, 0) << "but nothing advances by itself";

    join();
    trigger("mic-on");
    ASSERT_EQ(timers.started, 1);
    in_update([&] { shell->sync_mascot(); });
    in_update([&] { shell->sync_mascot(); });
    EXPECT_EQ(timers.started, 1) << "the same deadline keeps its timer";

    time.advance(std::chrono::milliseconds(500));
    trigger("mic-off");
    EXPECT_EQ(timers.started, 2) << "a new deadline re-arms";
    EXPECT_EQ(time.pending_timers(), 1u);

    time.advance(std::chrono::seconds(2));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_FALSE(caption().has_value()) << "the tick ended the cue";
    EXPECT_EQ(time.pending_timers(), 0u);
    EXPECT_FALSE(shell->mascot().armed_deadline.has_value());
}

TEST_F(MascotDrivingTest, LeavingTheRoomDisarms) {
    make();
    join();
    trigger("mic-on");
    ASSERT_TRUE(shell->mascot().armed_deadline.has_value());
    in_update([&] { shell->guilds().set_room(std::nullopt); });
    EXPECT_FALSE(shell->mascot().armed_deadline.has_value());
    EXPECT_EQ(time.pending_timers(), 0u);
}

TEST_F(MascotDrivingTest, DeadlineAlreadyPastTicksOnTheNextTurn) {
    make();
    join();
    trigger("mic-on");
    time.advance(std::chrono::seconds(5));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_FALSE(caption().has_value());
}

TEST_F(MascotDrivingTest, MissingReactionIsWarnedOncePerId) {
    make();
    platform::log::Capture log;
    trigger("dance");
    trigger("dance");
    trigger("spin");
    EXPECT_EQ(log.with_message("the mascot has no such reaction").size(), 2u);
    EXPECT_EQ(shell->mascot().warned_ids, (std::set<std::string, std::less<>>{"dance", "spin"}));
    EXPECT_FALSE(caption().has_value());
}

TEST_F(MascotDrivingTest, AutomatedRunNeverReactsButShowsTheProductState) {
    make(true);
    join();
    trigger("mic-on");
    EXPECT_FALSE(caption().has_value());
    EXPECT_EQ(timers.started, 0);
    EXPECT_EQ(shell->room_bar_view().mascot_state(), MascotState::Listening);
}

TEST_F(MascotDrivingTest, ProductStateFollowsTheRoomTheMicrophoneAndTheConnection) {
    make();
    join();
    EXPECT_EQ(shell->room_bar_view().mascot_state(), MascotState::Listening);
    intent(core_guilds::Intent::SetMicrophone{false});
    time.advance(std::chrono::seconds(5));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(shell->room_bar_view().mascot_state(), MascotState::Muted);
    push(core_guilds::SourceEvent::Reconnecting{true});
    time.advance(std::chrono::seconds(5));
    ASSERT_TRUE(framework::run_until_idle());
    EXPECT_EQ(shell->room_bar_view().mascot_state(), MascotState::Reconnecting);
}

}  // namespace
}  // namespace app::shell::testing
