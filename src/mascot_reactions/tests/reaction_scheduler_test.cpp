/*
 * Drives a ReactionScheduler along hand-written timelines and checks what it shows, starts and
 * keeps waiting. Time is passed in as plain milliseconds, so nothing sleeps and the edges can be
 * tested to the millisecond. Most tests use the embedded reactions file, so their expected times
 * and states follow from its intervals, windows and priorities and change with it. The `run`
 * helper plays a list of steps on a scheduler that keeps its state between calls, which lets a
 * test pause, inspect the queue or the deadline, and continue the same timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mascot_reactions/reaction_scheduler.h"

namespace mascot_reactions {
namespace {

Duration ms(std::uint64_t millis) {
    return Duration::from_millis(millis);
}

// The scheduler is created at 0 ms, so its idle clock starts there and the step times double as
// time since creation.
ReactionScheduler embedded_scheduler() {
    auto table = ReactionTable::parse(embedded_reactions_file());
    EXPECT_TRUE(table);
    return ReactionScheduler(std::move(*table), ms(0));
}

enum class Op { Trigger, Tick, Wake, Reset, SetState };

// One call on the timeline and what the mascot shows right after it.
struct Step {
    // Measured from the scheduler's creation, not from the previous step.
    std::uint64_t at_ms;
    Op op;
    std::string name;          // reaction id or state name
    std::string shown;         // shown_state()
    std::string cue;           // the key of the cue on show, "" for none
    std::string started = "";  // the key of the cue the call returned, "" for none
};

// Each step makes one call and then compares three things: the state shown, the cue on show and
// the cue returned. The last two differ when a cue is still playing but did not start in this
// call. `started` stays empty for the calls that return nothing, so those steps must leave the
// expected key at its default.
void run(ReactionScheduler& scheduler, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        const auto now = ms(step.at_ms);
        std::optional<Cue> started;
        switch (step.op) {
            case Op::Trigger:
                // The argument is only filler, because `run` compares label keys and not
                // placeholders.
                started = scheduler.trigger(step.name, {{"name", step.name}}, now);
                break;
            case Op::Tick:
                started = scheduler.tick(now);
                break;
            case Op::Wake:
                scheduler.wake(now);
                break;
            case Op::Reset:
                scheduler.reset(step.name, now);
                break;
            case Op::SetState:
                scheduler.set_state(step.name, now);
                break;
        }
        // The expectations do not stop the loop, so a failure needs the time and name to be traced
        // to its step.
        const std::string where = "at " + std::to_string(step.at_ms) + " ms, " + step.name;
        EXPECT_EQ(scheduler.shown_state(), step.shown) << where;
        const Cue* playing = scheduler.playing();
        EXPECT_EQ(playing ? playing->label.key : "", step.cue) << where;
        EXPECT_EQ(started ? started->label.key : "", step.started) << where;
    }
}

// The window opens at 0 ms and lasts 3000 ms; the events at 1000 and 2500 raise the count to 3
// without extending it. The cue keeps the first event's arguments, hence Ana, and uses the
// separate label for many.
TEST(ReactionSchedulerTest, BurstOfArrivalsMergesIntoOneCountedCue) {
    auto scheduler = embedded_scheduler();
    EXPECT_FALSE(scheduler.trigger("entrou", {{"name", "Ana"}}, ms(0)));
    EXPECT_FALSE(scheduler.trigger("entrou", {{"name", "Bia"}}, ms(1000)));
    EXPECT_FALSE(scheduler.trigger("entrou", {{"name", "Caio"}}, ms(2500)));
    EXPECT_EQ(scheduler.next_deadline(), ms(3000)) << "the window runs from the first event";
    EXPECT_FALSE(scheduler.tick(ms(2999)));
    const auto cue = scheduler.tick(ms(3000));
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->label, (CueLabel{true, 3, "mascot.reaction.entrou_many", {{"name", "Ana"}}}));
    EXPECT_EQ(cue->state, "alegria");
    // The cue starts when the window closes, not at the first event: 3000 + 1600 = 4600.
    EXPECT_EQ(cue->ends_at, ms(4600));
    EXPECT_EQ(*scheduler.playing(), *cue);
}

// A window that closes with a single event still yields a cue with count 1. For entrou, which has
// a separate label for many, one event takes the plain key and is not a plural.
TEST(ReactionSchedulerTest, LabelsOfSingleMergedEvents) {
    const struct {
        std::string id;
        std::uint64_t closes_ms;
        CueLabel label;
    } cases[] = {
        {"entrou", 3000, {false, 1, "mascot.reaction.entrou", {{"name", "Ana"}}}},
        // its own label holds the count marker, so even one is a plural
        {"espectador", 5000, {true, 1, "mascot.reaction.espectador", {{"name", "Ana"}}}},
    };
    for (const auto& c : cases) {
        auto scheduler = embedded_scheduler();
        EXPECT_FALSE(scheduler.trigger(c.id, {{"name", "Ana"}}, ms(0))) << c.id;
        // One millisecond before the window closes nothing may start.
        EXPECT_FALSE(scheduler.tick(ms(c.closes_ms - 1))) << c.id;
        const auto cue = scheduler.tick(ms(c.closes_ms));
        ASSERT_TRUE(cue) << c.id;
        EXPECT_EQ(cue->label, c.label) << c.id;
    }
}

// The interval of mensagem is 10000 ms, counted from the firing at 0. The event at 9900 is
// dropped, while the one at exactly 10000 is accepted, so the limit itself is already allowed.
TEST(ReactionSchedulerTest, MinimumIntervalDropsEarlyEventsButCountsTheirActivity) {
    auto scheduler = embedded_scheduler();
    run(scheduler,
        {
            {0, Op::Trigger, "mensagem", "neutro", "mascot.reaction.mensagem", "mascot.reaction.mensagem"},
            {1600, Op::Tick, "", "neutro", ""},
            {9900, Op::Trigger, "mensagem", "neutro", ""},
        });
    // Activity at 9900 plus the 20000 ms until sleepy gives 29900; had the event been ignored, the
    // deadline would be 20000.
    EXPECT_EQ(scheduler.next_deadline(), ms(29900)) << "the dropped event still counts as activity";
    run(scheduler,
        {{10000, Op::Trigger, "mensagem", "neutro", "mascot.reaction.mensagem", "mascot.reaction.mensagem"}});
}

// With a priority 4 cue on show, the lower ones queue up to three. They then start in order of
// arrival, not of priority: saiu has priority 2 but follows both microphone cues, which have 1.
// Each tick at an end starts the next cue, which lasts 1600 ms from that tick, giving 1600, 3200,
// 4800 and 6400.
TEST(ReactionSchedulerTest, HigherCueKeepsThreeWaitingAndStartsOnePerEnd) {
    auto scheduler = embedded_scheduler();
    run(scheduler, {
                       {0, Op::Trigger, "ao-vivo-voce", "ao-vivo", "mascot.reaction.ao-vivo-voce",
                        "mascot.reaction.ao-vivo-voce"},
                       {100, Op::Trigger, "mic-on", "ao-vivo", "mascot.reaction.ao-vivo-voce"},
                       {200, Op::Trigger, "mic-off", "ao-vivo", "mascot.reaction.ao-vivo-voce"},
                       {300, Op::Trigger, "saiu", "ao-vivo", "mascot.reaction.ao-vivo-voce"},
                       {400, Op::Trigger, "convite", "ao-vivo", "mascot.reaction.ao-vivo-voce"},
                   });
    EXPECT_EQ(scheduler.waiting(), 3u) << "the fourth is dropped";
    run(scheduler, {
                       {1600, Op::Tick, "", "ouvindo", "mascot.reaction.mic-on", "mascot.reaction.mic-on"},
                       {3199, Op::Tick, "", "ouvindo", "mascot.reaction.mic-on"},
                       {3200, Op::Tick, "", "mudo", "mascot.reaction.mic-off", "mascot.reaction.mic-off"},
                       {4800, Op::Tick, "", "desligando", "mascot.reaction.saiu", "mascot.reaction.saiu"},
                       {6400, Op::Tick, "", "dormindo", ""},
                   });
    EXPECT_EQ(scheduler.waiting(), 0u);
    // The after-state of saiu became the base when its cue ended at 6400.
    EXPECT_EQ(scheduler.base_state(), "dormindo");
}

// Both reactions have priority 3, so the later one takes over at 500 and ends at 2100. Its
// after-state alegria is held for 2500 ms rather than becoming the base, so it is still shown at
// 4599 and gone at 4600.
TEST(ReactionSchedulerTest, EqualPriorityInterruptsAndTheTimedJoyGivesWayToTheBase) {
    auto scheduler = embedded_scheduler();
    run(scheduler,
        {
            {0, Op::Trigger, "sinal", "reconectando", "mascot.reaction.sinal", "mascot.reaction.sinal"},
            {500, Op::Trigger, "reconectado", "alegria", "mascot.reaction.reconectado",
             "mascot.reaction.reconectado"},
            {2100, Op::Tick, "", "alegria", ""},
            {4599, Op::Tick, "", "alegria", ""},
            {4600, Op::Tick, "", "reconectando", ""},
        });
    EXPECT_EQ(scheduler.base_state(), "reconectando") << "the interrupted cue left its after-state";
}

// The mention has priority 3 and gives way to priority 4 at 200. It is discarded rather than
// queued, so only mic-on is waiting, and the interruption itself must not start it. The end comes
// at 200 + 1600 = 1800, and mic-on then runs until 3400.
TEST(ReactionSchedulerTest, InterruptedCueDoesNotRestartNorAdvanceTheQueue) {
    auto scheduler = embedded_scheduler();
    run(scheduler,
        {
            {0, Op::Trigger, "mencao", "mencao", "mascot.reaction.mencao", "mascot.reaction.mencao"},
            {100, Op::Trigger, "mic-on", "mencao", "mascot.reaction.mencao"},
            {200, Op::Trigger, "ao-vivo-voce", "ao-vivo", "mascot.reaction.ao-vivo-voce",
             "mascot.reaction.ao-vivo-voce"},
        });
    EXPECT_EQ(scheduler.waiting(), 1u);
    run(scheduler, {{1800, Op::Tick, "", "ouvindo", "mascot.reaction.mic-on", "mascot.reaction.mic-on"},
                    {3400, Op::Tick, "", "ouvindo", ""}});
}

// Both thresholds count from the last activity, here 0 ms, so asleep comes at 45000 and not 45000
// after sleepy.
TEST(ReactionSchedulerTest, IdleStepsToSleepyAndAsleepUnlessLiveOrReconnecting) {
    auto scheduler = embedded_scheduler();
    run(scheduler, {
                       {19999, Op::Tick, "", "neutro", ""},
                       {20000, Op::Tick, "", "sono", ""},
                       {44999, Op::Tick, "", "sono", ""},
                       {45000, Op::Tick, "", "dormindo", ""},
                   });
    EXPECT_FALSE(scheduler.next_deadline()) << "asleep with nothing pending";

    // In these two base states the idle steps are held off altogether, so there is no deadline
    // either, even long after both thresholds.
    for (const std::string held : {"ao-vivo", "reconectando"}) {
        auto awake = embedded_scheduler();
        run(awake, {
                       {0, Op::Reset, held, held, ""},
                       {20000, Op::Tick, "", held, ""},
                       {90000, Op::Tick, "", held, ""},
                   });
        EXPECT_FALSE(awake.next_deadline()) << held;
    }
}

// At 70000 the last activity is 51000 ms old, past both thresholds, and the cue is overdue as
// well. That tick ends the cue and moves only to sleepy; asleep takes another tick, even if just 1
// ms later.
TEST(ReactionSchedulerTest, IdleStepsOnePerTick) {
    auto scheduler = embedded_scheduler();
    run(scheduler,
        {
            {19000, Op::Trigger, "mic-on", "ouvindo", "mascot.reaction.mic-on", "mascot.reaction.mic-on"},
            {70000, Op::Tick, "", "sono", ""},
            {70001, Op::Tick, "", "dormindo", ""},
        });
}

// The base state dormindo, set by a cue's end, is separate from the idle level, which is still
// awake. The wake at 2000 therefore leaves the state alone but restarts the idle clock, so sleepy
// comes at 22000. The wake at 23000 does leave an idle step, and only then does dormindo turn to
// neutro.
TEST(ReactionSchedulerTest, LeavingSleepsOnlyAfterTheIdleSteps) {
    auto scheduler = embedded_scheduler();
    run(scheduler, {
                       {0, Op::Trigger, "saiu", "desligando", "mascot.reaction.saiu", "mascot.reaction.saiu"},
                       {1600, Op::Tick, "", "dormindo", ""},
                       {2000, Op::Wake, "", "dormindo", ""},
                       {22000, Op::Tick, "", "sono", ""},
                       {23000, Op::Wake, "", "neutro", ""},
                   });
    EXPECT_EQ(scheduler.base_state(), "neutro");
}

// Setting ouvindo again at 10000 leaves the deadline at 0 + 20000; changing to mudo at the same
// moment moves it to 10000 + 20000.
TEST(ReactionSchedulerTest, SettingTheSameStateKeepsTheIdleClock) {
    auto scheduler = embedded_scheduler();
    scheduler.reset("ouvindo", ms(0));
    scheduler.set_state("ouvindo", ms(10000));
    EXPECT_EQ(scheduler.next_deadline(), ms(20000));
    scheduler.set_state("mudo", ms(10000));
    EXPECT_EQ(scheduler.next_deadline(), ms(30000));
    EXPECT_EQ(scheduler.shown_state(), "mudo");
}

// Before the reset there is an open merge window, a cue on show and one waiting. Their times, 3000
// and 1700, would both come before 25000, so the deadline of 5000 + 20000 shows that nothing of
// them is left. The two states that hold off sleep have no deadline at all.
TEST(ReactionSchedulerTest, DeadlineRightAfterAReset) {
    const struct {
        std::string state;
        std::optional<Duration> deadline;
    } cases[] = {{"mudo", ms(25000)}, {"ouvindo", ms(25000)}, {"reconectando", {}}, {"ao-vivo", {}}};
    for (const auto& c : cases) {
        auto scheduler = embedded_scheduler();
        scheduler.trigger("entrou", {}, ms(0));
        scheduler.trigger("ao-vivo-voce", {}, ms(100));
        scheduler.trigger("mic-on", {}, ms(200));
        scheduler.reset(c.state, ms(5000));
        EXPECT_EQ(scheduler.next_deadline(), c.deadline) << c.state;
        EXPECT_EQ(scheduler.playing(), nullptr);
        EXPECT_EQ(scheduler.waiting(), 0u);
        EXPECT_EQ(scheduler.shown_state(), c.state) << "no after-state applies";
    }
}

TEST(ReactionSchedulerTest, UnknownIdChangesNothing) {
    auto scheduler = embedded_scheduler();
    EXPECT_FALSE(scheduler.trigger("dance", {}, ms(15000)));
    // Counted as activity, the call at 15000 would have moved this to 35000.
    EXPECT_EQ(scheduler.next_deadline(), ms(20000)) << "an unknown id is no activity";
}

// The window opened at 0 closes at 3000, while a priority 4 cue runs from 2000 to 3600. The merged
// cue has priority 2, so it joins the queue, and both its count of 2 and the first event's
// arguments must survive the wait.
TEST(ReactionSchedulerTest, WindowClosingUnderAHigherCueWaitsWithItsCount) {
    auto scheduler = embedded_scheduler();
    scheduler.trigger("entrou", {{"name", "Ana"}}, ms(0));
    scheduler.trigger("entrou", {{"name", "Bia"}}, ms(1000));
    run(scheduler, {
                       {2000, Op::Trigger, "ao-vivo-voce", "ao-vivo", "mascot.reaction.ao-vivo-voce",
                        "mascot.reaction.ao-vivo-voce"},
                       {3000, Op::Tick, "", "ao-vivo", "mascot.reaction.ao-vivo-voce"},
                   });
    EXPECT_EQ(scheduler.waiting(), 1u);
    const auto cue = scheduler.tick(ms(3600));
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->label, (CueLabel{true, 2, "mascot.reaction.entrou_many", {{"name", "Ana"}}}));
}

// Two merging reactions whose windows close together fire in the order of their ids.
ReactionScheduler two_windows(std::uint32_t priority_a, std::uint32_t priority_b) {
    // The table is built by hand to control the priorities. It lists b before a on purpose of the
    // check: file order and id order differ, so the result tells which of them decides.
    ReactionTable table;
    table.sleepy_after = ms(20000);
    table.asleep_after = ms(45000);
    table.reactions = {
        {"b", {}, {}, priority_b, {}, ms(1000), "b", {}, {}},
        {"a", {}, {}, priority_a, {}, ms(1000), "a", {}, {}},
    };
    return ReactionScheduler(std::move(table), ms(0));
}

// Both windows close at 1000 and are handled in one tick. With equal priorities a starts first and
// b interrupts it at once, so the tick returns the last cue started and the interrupted one is not
// queued.
TEST(ReactionSchedulerTest, WindowsClosingTogetherFireInIdOrder) {
    auto interrupting = two_windows(1, 1);
    interrupting.trigger("b", {}, ms(0));
    interrupting.trigger("a", {}, ms(0));
    const auto last = interrupting.tick(ms(1000));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->label.key, "mascot.reaction.b") << "b fired second and, equal in priority, took over";
    EXPECT_EQ(interrupting.waiting(), 0u);

    // With a at priority 2 and b at 1, b cannot interrupt and waits instead, so the same tick
    // returns a.
    auto waiting = two_windows(2, 1);
    waiting.trigger("b", {}, ms(0));
    waiting.trigger("a", {}, ms(0));
    const auto first = waiting.tick(ms(1000));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->label.key, "mascot.reaction.a");
    EXPECT_EQ(waiting.waiting(), 1u) << "b is lower and waits";
}

}  // namespace
}  // namespace mascot_reactions
