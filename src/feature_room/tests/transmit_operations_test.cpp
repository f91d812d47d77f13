// The operation and on-live tables against the recording backend: the state each row leaves, the
// backend calls and the events, in order.
#include "feature_room/tests/transmit_fixture.h"
#include "platform/log_capture.h"

namespace feature_room::testing {
namespace {

// Puts the details that the rows tell apart into the text: whether a sheet lies over a stream, the
// seconds left in the count, and the pause. A resume that was asked for but not confirmed does not
// show, so it reads "Live(paused)" like a plain pause.
std::string state_text(const Transmit& t) {
    return std::visit(
        [](const auto& s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, TransmitState::Idle>) return "Idle";
            if constexpr (std::is_same_v<S, TransmitState::Picking>)
                return s.over_live ? "Picking(live)" : "Picking";
            if constexpr (std::is_same_v<S, TransmitState::Countdown>)
                return "Countdown(" + std::to_string(s.remaining) + ")";
            if constexpr (std::is_same_v<S, TransmitState::Live>)
                return s.stream.paused ? "Live(paused)" : "Live";
        },
        t.state().value);
}

// The states a row can start from. Countdown3 has just been confirmed, while Countdown0 has asked
// the backend to go live and waits for its answer. Resuming is a paused stream whose resume was
// sent but not confirmed; it needs its own entry because the same operation gives different
// results from Paused and from Resuming.
enum class Start {
    Idle,
    Picking,
    PickingNothing,
    PickingLive,
    Countdown3,
    Countdown0,
    Live,
    Paused,
    Resuming
};

// One table line: reach the start, run act, then compare the state text, the backend calls and the
// events. The calls and events are those of act alone, in order, so an empty list claims that
// nothing was sent or emitted.
struct Row {
    const char* name;
    Start start;
    std::function<void(TransmitTest&)> act;
    const char* state;
    Strings calls;
    Strings events;
};

class OperationTable : public TransmitTest {
protected:
    // Brings a fresh Transmit to the start by the same operations a user would cause, not by
    // setting the state directly. The source chosen shows up later in the expected calls: w1 plays
    // sound and gives "sound", while the display d2 gives "mute".
    void reach(Start start) {
        switch (start) {
            case Start::Idle:
                break;
            case Start::Picking:
                picking("w1");
                break;
            case Start::PickingNothing:
                act([](Transmit& t) { t.open_sheet(nullptr); });  // no source list yet: nothing picked
                break;
            case Start::PickingLive:
                live("d2");
                act([](Transmit& t) { t.open_sheet(nullptr); });
                break;
            case Start::Countdown3:
                picking("w1");
                act([](Transmit& t) { t.confirm(); });
                break;
            case Start::Countdown0:
                picking("w1");
                // Skips the count instead of advancing the clock. No Live is posted afterwards, so
                // the state stays at "Countdown(0)" with go_live already sent.
                act([](Transmit& t) {
                    t.confirm();
                    t.go_live_now();
                });
                break;
            case Start::Live:
                live("d2");
                break;
            case Start::Paused:
            case Start::Resuming:
                live("d2");
                act([](Transmit& t) { t.pause_or_resume(false); });
                // Sends set_paused(false) and posts no Live, which leaves the resume open. A
                // second resume from here therefore sends nothing.
                if (start == Start::Resuming) act([](Transmit& t) { t.pause_or_resume(true); });
                break;
        }
        // Drops what the way to the start recorded, and also any events left from the previous
        // row, since make keeps those.
        forget();
    }
    // Each row gets its own Transmit, so rows do not depend on their order. The comparisons are
    // EXPECTs, so one run reports the failures of several rows, and the trace adds the row's name
    // to each.
    void check(const Row& row) {
        SCOPED_TRACE(row.name);
        make();
        reach(row.start);
        row.act(*this);
        EXPECT_EQ(state_text(*transmit), row.state);
        EXPECT_EQ(take_calls(), row.calls);
        EXPECT_EQ(take_events(), row.events);
    }
};

void on(TransmitTest& test, void (Transmit::*op)()) {
    test.act([&](Transmit& t) { (t.*op)(); });
}
// Wraps a member operation without arguments for the act column. The member pointer is captured by
// value, because the lambda runs long after this call has returned.
auto call(void (Transmit::*op)()) {
    return [op](TransmitTest& test) { on(test, op); };
}
auto pause_or_resume(bool resume) {
    return [resume](TransmitTest& test) { test.act([&](Transmit& t) { t.pause_or_resume(resume); }); };
}
// The event is held by value and copied on each post, so the stored function can be copied and run
// more than once.
auto backend(BackendEvent event) {
    return [event](TransmitTest& test) { test.post(event); };
}

// An operation that does not fit the state changes nothing and sends nothing, as with confirm in
// Idle. Pausing takes effect at once and emits its event, while resuming only asks the backend and
// leaves the stream paused. Confirming over a stream skips the countdown and sends a swap in place
// of prepare and go_live. Ended is emitted only when a stream was live, so stopping a countdown
// sends stop and emits nothing.
TEST_F(OperationTable, EveryOperationRow) {
    const Row rows[] = {
        {"confirm from picking",
         Start::Picking,
         call(&Transmit::confirm),
         "Countdown(3)",
         {"prepare(w1,auto,sound,hidden)"},
         {"Preparing"}},
        {"confirm over a live stream swaps",
         Start::PickingLive,
         call(&Transmit::confirm),
         "Live",
         {"swap(d2,auto,mute,hidden)"},
         {}},
        {"confirm with nothing picked", Start::PickingNothing, call(&Transmit::confirm), "Picking", {}, {}},
        {"confirm in idle", Start::Idle, call(&Transmit::confirm), "Idle", {}, {}},
        {"confirm during the countdown", Start::Countdown3, call(&Transmit::confirm), "Countdown(3)", {}, {}},
        {"confirm while live", Start::Live, call(&Transmit::confirm), "Live", {}, {}},
        {"cancel picking", Start::Picking, call(&Transmit::cancel), "Idle", {}, {}},
        {"cancel picking over a live stream", Start::PickingLive, call(&Transmit::cancel), "Live", {}, {}},
        {"cancel the countdown", Start::Countdown3, call(&Transmit::cancel), "Idle", {"stop"}, {}},
        {"cancel the awaited go-live", Start::Countdown0, call(&Transmit::cancel), "Idle", {"stop"}, {}},
        {"cancel in idle", Start::Idle, call(&Transmit::cancel), "Idle", {}, {}},
        {"cancel while live", Start::Live, call(&Transmit::cancel), "Live", {}, {}},
        {"go live now during the countdown",
         Start::Countdown3,
         call(&Transmit::go_live_now),
         "Countdown(0)",
         {"go_live"},
         {}},
        {"go live now at 0", Start::Countdown0, call(&Transmit::go_live_now), "Countdown(0)", {}, {}},
        {"go live now while picking", Start::Picking, call(&Transmit::go_live_now), "Picking", {}, {}},
        {"go live now while live", Start::Live, call(&Transmit::go_live_now), "Live", {}, {}},
        {"pause",
         Start::Live,
         pause_or_resume(false),
         "Live(paused)",
         {"set_paused(true)"},
         {"Paused(true)"}},
        {"pause while paused", Start::Paused, pause_or_resume(false), "Live(paused)", {}, {}},
        {"resume asks, stays paused",
         Start::Paused,
         pause_or_resume(true),
         "Live(paused)",
         {"set_paused(false)"},
         {}},
        {"resume twice sends once", Start::Resuming, pause_or_resume(true), "Live(paused)", {}, {}},
        {"resume while playing", Start::Live, pause_or_resume(true), "Live", {}, {}},
        {"pause while resuming", Start::Resuming, pause_or_resume(false), "Live(paused)", {}, {}},
        {"pause when not live", Start::Countdown3, pause_or_resume(false), "Countdown(3)", {}, {}},
        {"resume when not live", Start::PickingLive, pause_or_resume(true), "Picking(live)", {}, {}},
        {"stop in idle", Start::Idle, call(&Transmit::stop), "Idle", {}, {}},
        {"stop picking from idle", Start::Picking, call(&Transmit::stop), "Idle", {}, {}},
        {"stop picking over a live stream",
         Start::PickingLive,
         call(&Transmit::stop),
         "Idle",
         {"stop"},
         {"Ended"}},
        {"stop the countdown", Start::Countdown3, call(&Transmit::stop), "Idle", {"stop"}, {}},
        {"stop live", Start::Live, call(&Transmit::stop), "Idle", {"stop"}, {"Ended"}},
        {"stop paused", Start::Paused, call(&Transmit::stop), "Idle", {"stop"}, {"Ended"}},
    };
    for (const auto& row : rows) check(row);
}

// A backend Live counts only when it is awaited or a stream exists; otherwise it is answered with
// stop. On a running stream it emits an event only if local changed: reach goes live with local
// false, so Live{false} is silent and Live{true} gives "Live(local)". After a resume it emits
// Paused(false) instead. A failure makes Transmit send stop, even in Idle, while Ended from the
// backend needs no stop in return.
TEST_F(OperationTable, EveryOnLiveRowAndTheOtherBackendEnds) {
    const Row rows[] = {
        {"live in idle", Start::Idle, backend({BackendEvent::Live{false}}), "Idle", {"stop"}, {}},
        {"live while picking from idle",
         Start::Picking,
         backend({BackendEvent::Live{false}}),
         "Picking",
         {"stop"},
         {}},
        {"live while picking over a stream, local changes",
         Start::PickingLive,
         backend({BackendEvent::Live{true}}),
         "Picking(live)",
         {},
         {"Live(local)"}},
        {"live during the countdown: stopped, the count goes on",
         Start::Countdown3,
         backend({BackendEvent::Live{false}}),
         "Countdown(3)",
         {"stop"},
         {}},
        {"live at 0", Start::Countdown0, backend({BackendEvent::Live{false}}), "Live", {}, {"Live"}},
        {"live at 0, local",
         Start::Countdown0,
         backend({BackendEvent::Live{true}}),
         "Live",
         {},
         {"Live(local)"}},
        {"live again, same local", Start::Live, backend({BackendEvent::Live{false}}), "Live", {}, {}},
        {"live again, now local",
         Start::Live,
         backend({BackendEvent::Live{true}}),
         "Live",
         {},
         {"Live(local)"}},
        {"live while paused without a resume",
         Start::Paused,
         backend({BackendEvent::Live{false}}),
         "Live(paused)",
         {},
         {}},
        {"live confirms the resume",
         Start::Resuming,
         backend({BackendEvent::Live{false}}),
         "Live",
         {},
         {"Paused(false)"}},
        {"failed while live: Failed before Ended",
         Start::Live,
         backend({BackendEvent::Failed{TransmitFailure::SourceGone}}),
         "Idle",
         {"stop"},
         {"Failed(SourceGone)", "Ended"}},
        {"failed in idle: stop, no Ended",
         Start::Idle,
         backend({BackendEvent::Failed{TransmitFailure::PermissionDenied}}),
         "Idle",
         {"stop"},
         {"Failed(PermissionDenied)"}},
        {"failed during the countdown",
         Start::Countdown3,
         backend({BackendEvent::Failed{TransmitFailure::Other}}),
         "Idle",
         {"stop"},
         {"Failed(Other)"}},
        {"ended while live", Start::Live, backend({BackendEvent::Ended{}}), "Idle", {}, {"Ended"}},
        {"ended over the sheet", Start::PickingLive, backend({BackendEvent::Ended{}}), "Idle", {}, {"Ended"}},
        {"ended during the countdown", Start::Countdown0, backend({BackendEvent::Ended{}}), "Idle", {}, {}},
        {"notice is passed on", Start::Live, backend({BackendEvent::Notice{}}), "Live", {}, {"Notice"}},
        {"prepared changes nothing",
         Start::Countdown3,
         backend({BackendEvent::Prepared{}}),
         "Countdown(3)",
         {},
         {}},
    };
    for (const auto& row : rows) check(row);
}

TEST_F(TransmitTest, AStartFromTheSheetToLiveRemembersTheSourceAndItsTime) {
    picking("w1");
    act([](Transmit& t) { t.confirm(); });
    time.advance(std::chrono::seconds(3));
    const auto went_live = time.now();
    // The backend answers 200 ms after the count reached 0. The stream's start must be the moment
    // the answer arrives, 3.2 s after the confirm, not the moment go_live was sent.
    time.advance(std::chrono::milliseconds(200));
    post({BackendEvent::Live{false}});
    ASSERT_NE(state_as<TransmitState::Live>(), nullptr);
    EXPECT_EQ(state_as<TransmitState::Live>()->stream.since, went_live + std::chrono::milliseconds(200));
    EXPECT_EQ(transmit->current_source(), "w1");
    EXPECT_EQ(transmit->last_source(), "w1");
    EXPECT_EQ(take_calls(), (Strings{"prepare(w1,auto,sound,hidden)", "go_live"}));
    EXPECT_EQ(take_events(), (Strings{"Preparing", "Live"}));

    // A swap keeps `since` and the pause; the sheet reopens on the streamed source.
    act([](Transmit& t) { t.pause_or_resume(false); });
    act([](Transmit& t) { t.open_sheet(nullptr); });
    EXPECT_EQ(transmit->picked(), "w1");
    // The new pick d1 is a display, so the sound choice falls back to off and the swap says
    // "mute", although the stream began with the sound of w1.
    act([](Transmit& t) {
        t.select_source("d1");
        t.confirm();
    });
    ASSERT_NE(state_as<TransmitState::Live>(), nullptr);
    EXPECT_EQ(state_as<TransmitState::Live>()->stream.since, went_live + std::chrono::milliseconds(200));
    EXPECT_TRUE(state_as<TransmitState::Live>()->stream.paused);
    EXPECT_EQ(transmit->current_source(), "d1");
    EXPECT_EQ(transmit->last_source(), "d1");
    // The pause survives the swap without a second set_paused call, and no prepare or go_live is
    // sent for the new source.
    EXPECT_EQ(take_calls(),
              (Strings{"set_paused(true)", "refresh_sources(false)", "swap(d1,auto,mute,hidden)"}));

    // Stopping clears the streamed source only; the next opening from Idle offers the last one again.
    act([](Transmit& t) { t.stop(); });
    EXPECT_FALSE(transmit->current_source());
    act([](Transmit& t) { t.open_sheet(nullptr); });
    EXPECT_EQ(transmit->picked(), "d1");
    EXPECT_FALSE(transmit->share_sound());
}

TEST_F(TransmitTest, OpeningTheSheetPicksAndAsksForSourcesOnlyFromIdleOrLive) {
    // The list is already there when the sheet opens, so the opening itself has to pick. It takes
    // d1, the first listed, although d2 is the main display.
    post_sources();  // a list from an earlier opening
    act([](Transmit& t) { t.set_query("old"); });
    forget();
    act([](Transmit& t) { t.open_sheet(nullptr); });
    EXPECT_EQ(state_as<TransmitState::Picking>()->over_live, std::nullopt);
    EXPECT_EQ(transmit->picked(), "d1") << "the first listed source without a last one";
    EXPECT_TRUE(transmit->query().isEmpty());
    EXPECT_EQ(take_calls(), Strings{"refresh_sources(false)"});
    EXPECT_TRUE(take_events().empty()) << "opening emits nothing";
    // The new state, the pick and the cleared query reach observers as a single notification,
    // since they change in one update.
    EXPECT_EQ(notifications, 1);

    forget();
    act([](Transmit& t) { t.open_sheet(nullptr); });  // already open
    act([](Transmit& t) { t.confirm(); });
    forget();
    act([](Transmit& t) { t.open_sheet(nullptr); });  // counting down
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(notifications, 0);
}

TEST_F(TransmitTest, SelectionSettersAndTheSoundDefault) {
    picking("d1");
    act([](Transmit& t) { t.select_source("w1"); });
    EXPECT_TRUE(transmit->share_sound()) << "a window of a named program with sound of its own";
    act([](Transmit& t) { t.select_source("w2"); });
    EXPECT_FALSE(transmit->share_sound());
    act([](Transmit& t) { t.set_share_sound(true); });
    // An id that is not listed must leave both the pick and the sound choice alone. The sound was
    // switched on by hand just before, so a reset to the default of w2, which is off, would show
    // here.
    act([](Transmit& t) { t.select_source("nope"); });
    EXPECT_EQ(transmit->picked(), "w2");
    EXPECT_TRUE(transmit->share_sound());

    act([](Transmit& t) { t.select_quality("made_up"); });
    EXPECT_EQ(transmit->quality(), "made_up") << "stored as given";
    act([](Transmit& t) { t.confirm(); });
    EXPECT_EQ(take_calls(), Strings{"prepare(w2,made_up,sound,hidden)"});

    // Outside Picking a listed id only notifies.
    forget();
    // The confirm above has started the countdown, so the stream is already prepared for w2 and
    // the pick must not move away from it.
    act([](Transmit& t) { t.select_source("d1"); });
    EXPECT_EQ(transmit->picked(), "w2");
    EXPECT_EQ(notifications, 1);

    forget();
    act([](Transmit& t) {
        t.set_query("");
        t.set_show_in_stream(false);
    });
    EXPECT_EQ(notifications, 0) << "unchanged values notify nobody";
    act([](Transmit& t) { t.set_show_in_stream(true); });
    EXPECT_EQ(notifications, 1);
}

TEST_F(TransmitTest, EndingKeepsTheFailureUntilTheNextOpeningFromIdle) {
    live();
    // The failure already ends the stream. The Ended posted next arrives in Idle and must not wipe
    // the reason, which is kept until the sheet is opened again.
    post({BackendEvent::Failed{TransmitFailure::SourceGone}});
    EXPECT_EQ(transmit->failure(), TransmitFailure::SourceGone);
    post({BackendEvent::Ended{}});
    EXPECT_EQ(transmit->failure(), TransmitFailure::SourceGone);
    EXPECT_EQ(transmit->picked(), "d2") << "the pick survives the end";
    act([](Transmit& t) { t.open_sheet(nullptr); });
    EXPECT_FALSE(transmit->failure());
}

TEST_F(TransmitTest, AFailureIsLoggedWithItsName) {
    // Has to exist before the event is posted, as the warning is written while post runs the loop.
    platform::log::Capture capture;
    post({BackendEvent::Failed{TransmitFailure::PermissionDenied}});
    EXPECT_TRUE(capture.has(platform::log::Level::Warn, "feature_room::transmit",
                            "the stream could not start or stopped"));
    const auto logged = capture.with_message("the stream could not start or stopped");
    // ASSERT rather than EXPECT, because the lines below index into the list and would read past
    // its end if it were empty.
    ASSERT_EQ(logged.size(), 1u);
    ASSERT_EQ(logged[0].fields.size(), 1u);
    EXPECT_EQ(logged[0].fields[0].name, "failure");
    EXPECT_EQ(logged[0].fields[0].value, "PermissionDenied");
}

}  // namespace
}  // namespace feature_room::testing
