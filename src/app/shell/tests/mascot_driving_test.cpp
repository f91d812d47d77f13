/*
 * Drives the mascot through the Shell on a fake clock and checks which timers it starts and what
 * the room bar shows. Cues enter by trigger_mascot or as a side effect of intents and source
 * events, and the scheduler turns them into a state, a caption and a next deadline. In a room the
 * Shell holds one timer for that deadline; when it fires, the scheduler advances and the next
 * deadline is armed. Outside a room no timer runs, so a cue stays until something else moves it.
 */
#include "app/shell/tests/shell_fixture.h"
#include "platform/log_capture.h"
#include "test_support/fake_time.h"

namespace app::shell::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ui_kit::mascot::MascotState;

// The fixture's fake timers, writing down the delay of every timer the Shell starts.
class CountingTimers final : public framework::Timers {
public:
    explicit CountingTimers(test_support::FakeTime& time) : time_(time) {}
    // The delay is noted and the request goes on to the fake clock, so the timers still fire when
    // the time is advanced.
    framework::Timer start(std::chrono::nanoseconds delay, framework::Job on_fire) override {
        delays.push_back(delay);
        return time_.start(delay, std::move(on_fire));
    }
    std::vector<std::chrono::nanoseconds> delays;

private:
    test_support::FakeTime& time_;
};

class MascotDrivingTest : public ShellTest {
protected:
    void make(bool automated = false) {
        auto s = start();
        s.timers = &timers;
        s.release_checker = nullptr;  // the update checks' timers are not the mascot's
        // When true, the mascot is switched off: cues do nothing and no timer is started.
        s.unattended = automated;
        make_shell(1200, std::move(s), false);
        settle();
    }
    void trigger(std::string_view id, mascot_reactions::CueArguments args = {}) {
        in_update([&] { shell->trigger_mascot(id, std::move(args)); });
    }
    // Advancing the clock makes timers due, but their effects reach the Shell through the event
    // loop, so the loop has to run before a check. A failed assertion here ends this helper, not
    // the test that called it.
    void pass(std::chrono::nanoseconds span) {
        time.advance(span);
        ASSERT_TRUE(framework::run_until_idle());
    }
    [[nodiscard]] std::optional<QString> caption() const { return shell->room_bar_view().mascot_caption(); }
    [[nodiscard]] MascotState shown() const { return shell->room_bar_view().mascot_state(); }
    [[nodiscard]] const mascot_reactions::ReactionScheduler& scheduler() const {
        return *shell->mascot().scheduler;
    }
    // Counts timers ever started, including those replaced since. time.pending_timers() gives the
    // ones still waiting, so the two together tell a re-arm from a leak.
    [[nodiscard]] std::size_t started() const { return timers.delays.size(); }

    CountingTimers timers{time};
};

// Follows the count of started timers through one room visit. The first is for 20 s because
// joining restarts the mascot and the cue from before no longer has an end to wait for; the cue
// after it brings a nearer deadline, 1.6 s.
TEST_F(MascotDrivingTest, OneTimerPerDeadlineOnlyInARoom) {
    make();
    trigger("mic-on");
    EXPECT_EQ(caption(), QString("Microphone on")) << "outside a room the bar still shows the cue";
    EXPECT_EQ(started(), 0u) << "but nothing advances by itself";

    join();
    ASSERT_EQ(started(), 1u);
    EXPECT_EQ(timers.delays.back(), seconds(20)) << "joining arms the sleepy step";
    trigger("mic-on");
    ASSERT_EQ(started(), 2u);
    EXPECT_EQ(timers.delays.back(), milliseconds(1600));
    in_update([&] { shell->sync_mascot(); });
    in_update([&] { shell->sync_mascot(); });
    EXPECT_EQ(started(), 2u) << "the same deadline keeps its timer";

    // The second cue comes while the first still has 1.1 s to go. Three timers have been started
    // but one is pending, so the old timer was dropped when the new one was armed.
    pass(milliseconds(500));
    trigger("mic-off");
    EXPECT_EQ(started(), 3u) << "a new deadline re-arms";
    EXPECT_EQ(time.pending_timers(), 1u);

    pass(seconds(2));
    EXPECT_FALSE(caption().has_value()) << "the tick ended the cue";
    EXPECT_EQ(shown(), MascotState::Listening) << "the room's microphone is on, whatever the cue left";
    EXPECT_EQ(time.pending_timers(), 1u) << "now armed for the sleepy step";
    EXPECT_EQ(shell->mascot().armed_deadline, scheduler().next_deadline());
}

TEST_F(MascotDrivingTest, LeavingTheRoomDisarms) {
    make();
    join();
    trigger("mic-on");
    ASSERT_TRUE(shell->mascot().armed_deadline.has_value());
    // The room is cleared in the state itself, so the disarming has to come from the state change
    // and not from a leave request, which would bring a reaction of its own.
    in_update([&] { shell->guilds().set_room(std::nullopt); });
    EXPECT_FALSE(shell->mascot().armed_deadline.has_value());
    EXPECT_EQ(time.pending_timers(), 0u);
}

// The cue would end after 1.6 s but nothing ticks outside a room, so 5 s later it is still shown.
// Entering a room then finds a deadline in the past, and the delay must be raised to zero instead
// of going negative.
TEST_F(MascotDrivingTest, PastDeadlineTicksAtOnce) {
    make();
    trigger("mic-on");
    pass(seconds(5));
    ASSERT_EQ(caption(), QString("Microphone on")) << "no timer outside a room";
    // Sets the room directly, because a join intent would restart the mascot and remove the
    // overdue cue this case needs.
    in_update([&] {
        shell->guilds().set_room(
            core_guilds::JoinedRoom{core_guilds::ServerId("s1"), core_guilds::RoomId("r1")});
    });
    ASSERT_FALSE(timers.delays.empty());
    EXPECT_EQ(timers.delays.front(), std::chrono::nanoseconds(0)) << "the cue's end lies 3.4 s in the past";
    pass(std::chrono::nanoseconds(0));
    EXPECT_FALSE(caption().has_value());
}

// The steps count from the last activity: sleepy at 20 s, asleep 25 s later, at 45 s. Asleep has
// no next step, so no timer remains until an intent starts the count again.
TEST_F(MascotDrivingTest, IdleStepsFollowTheTimerInARoom) {
    make();
    join();
    EXPECT_EQ(shown(), MascotState::Listening);
    pass(seconds(20));
    EXPECT_EQ(shown(), MascotState::Sleepy);
    pass(seconds(25));
    EXPECT_EQ(shown(), MascotState::Asleep);
    EXPECT_EQ(time.pending_timers(), 0u) << "asleep, nothing left to do";
    intent(core_guilds::Intent::SetAudio{true});
    EXPECT_EQ(shown(), MascotState::Listening) << "an intent wakes the mascot";
    EXPECT_EQ(time.pending_timers(), 1u);
}

// Four triggers give two warnings, since the first warning for an id puts it in warned_ids and
// later ones are matched against that set.
TEST_F(MascotDrivingTest, UnknownIdIsWarnedOncePerId) {
    make();
    platform::log::Capture log;
    trigger("dance");
    trigger("dance");
    trigger("dance");
    trigger("spin");
    const auto warned = log.with_message("the mascot has no such reaction");
    ASSERT_EQ(warned.size(), 2u);
    EXPECT_EQ(warned[0].target, "tavix::shell::mascot");
    EXPECT_EQ(warned[0].field("id"), "dance");
    EXPECT_EQ(shell->mascot().warned_ids, (std::set<std::string, std::less<>>{"dance", "spin"}));
    EXPECT_FALSE(caption().has_value());
}

TEST_F(MascotDrivingTest, SwitchedOffLeavesEverythingUntouched) {
    make(true);
    join();
    // The scheduler has a deadline even when switched off, but no timer follows it. One second
    // passes before the cues below, so a cue counted as activity would move this value and be
    // noticed.
    const auto deadline = scheduler().next_deadline();
    platform::log::Capture log;
    pass(seconds(1));
    trigger("mic-on");
    trigger("entrou", {{"name", "Ana"}});
    trigger("dance");
    EXPECT_EQ(scheduler().playing(), nullptr);
    EXPECT_EQ(scheduler().next_deadline(), deadline) << "not even the activity changed";
    EXPECT_TRUE(log.events().empty());
    EXPECT_TRUE(shell->mascot().warned_ids.empty());
    EXPECT_FALSE(caption().has_value());
    EXPECT_EQ(started(), 0u);
    EXPECT_EQ(shown(), MascotState::Listening) << "the room's state still shows";
}

TEST_F(MascotDrivingTest, ProductStateFollowsTheRoomTheMicrophoneAndTheConnection) {
    make();
    join();
    EXPECT_EQ(shown(), MascotState::Listening);
    intent(core_guilds::Intent::SetMicrophone{false});
    // Five seconds let the cue of the switch run out; until then the bar may show the cue and not
    // the state below it.
    pass(seconds(5));
    EXPECT_EQ(shown(), MascotState::Muted);
    push(core_guilds::SourceEvent::Reconnecting{true});
    pass(seconds(5));
    EXPECT_EQ(shown(), MascotState::Reconnecting);
}

// Each case runs its cues inside a room and compares the caption and state. Repeated arrivals are
// gathered into one caption: one "entrou" names Ana, while three give "3 people joined the room".
TEST_F(MascotDrivingTest, LabelsInBothLanguages) {
    const struct {
        core_i18n::Language language;
        std::vector<std::string> ids;
        QString caption;
        MascotState state;
    } cases[] = {
        {core_i18n::Language::EnUs, {"entrou"}, "Ana joined the room", MascotState::Joy},
        {core_i18n::Language::EnUs,
         {"entrou", "entrou", "entrou"},
         "3 people joined the room",
         MascotState::Joy},
        {core_i18n::Language::PtBr, {"entrou"}, "Ana entrou na sala", MascotState::Joy},
        {core_i18n::Language::PtBr, {"entrou", "entrou"}, "2 pessoas entraram na sala", MascotState::Joy},
        {core_i18n::Language::EnUs, {"ao-vivo-outro"}, "Ana went live", MascotState::LookHere},
        {core_i18n::Language::PtBr, {"ao-vivo-outro"}, "Ana entrou ao vivo", MascotState::LookHere},
        {core_i18n::Language::PtBr, {"saiu"}, "Você saiu da sala", MascotState::PoweringDown},
        {core_i18n::Language::EnUs, {"reconectado"}, "Connection is back", MascotState::Joy},
    };
    for (const auto& c : cases) {
        // The language is installed before the shell is made, so the captions of this case are
        // built in it.
        ui_kit::i18n::install(c.language);
        make();
        join();
        for (const auto& id : c.ids) trigger(id, {{"name", "Ana"}});
        // Arrivals are held back for a moment so that they can be counted together, and the
        // caption is checked after that wait. The other cues are checked at once.
        if (c.ids.front() == "entrou") pass(seconds(3));
        EXPECT_EQ(caption(), c.caption) << c.caption.toStdString();
        EXPECT_EQ(shown(), c.state) << c.caption.toStdString();
        shell.reset();
    }
}

}  // namespace
}  // namespace app::shell::testing
