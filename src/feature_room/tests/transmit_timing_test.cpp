// The countdown and the source refresh on fake time.
#include "feature_room/tests/transmit_fixture.h"

namespace feature_room::testing {
namespace {

using namespace std::chrono_literals;

TEST_F(TransmitTest, ConfirmAsksToGoLiveOnTheThirdTickAndTheTickerEndsThere) {
    picking("d2");
    act([](Transmit& t) { t.confirm(); });
    // confirm() prepares the backend at once, before any tick; go_live is held back until the
    // count reaches 0.
    EXPECT_EQ(take_calls(), Strings{"prepare(d2,auto,mute,hidden)"});
    time.advance(1s);
    EXPECT_EQ(state_as<TransmitState::Countdown>()->remaining, 2);
    time.advance(1s);
    EXPECT_EQ(state_as<TransmitState::Countdown>()->remaining, 1);
    // One second, one second and 999 ms make 2.999 s, a millisecond short of the third tick, so
    // nothing may have been sent.
    time.advance(999ms);
    EXPECT_TRUE(take_calls().empty());
    // The third tick drops its own timer while it runs.
    time.advance(1ms);
    EXPECT_EQ(state_as<TransmitState::Countdown>()->remaining, 0);
    EXPECT_EQ(take_calls(), Strings{"go_live"});
    EXPECT_FALSE(transmit->countdown_ticking());
    // The refresh timer went when confirm() left Picking, and the last tick armed no successor.
    EXPECT_EQ(time.pending_timers(), 0u);
    time.advance(10s);
    EXPECT_TRUE(take_calls().empty()) << "waiting for the backend's answer sends nothing more";
}

TEST_F(TransmitTest, GoLiveNowSendsAtOnceAndTheTickerFiresOnceMoreIdly) {
    picking("d2");
    act([](Transmit& t) { t.confirm(); });
    time.advance(1s);
    forget();
    act([](Transmit& t) { t.go_live_now(); });
    EXPECT_EQ(take_calls(), Strings{"go_live"});
    // go_live_now() sets the count to 0 but stays in Countdown, and sync_tasks() cancels the
    // ticker only outside that state.
    EXPECT_TRUE(transmit->countdown_ticking()) << "the ticker is left to its next tick";
    // This tick finds the count already at 0, so it sends no second go_live and does not arm
    // itself again.
    time.advance(1s);
    EXPECT_FALSE(transmit->countdown_ticking());
    EXPECT_EQ(notifications, 2) << "go_live_now and the idle tick";
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(time.pending_timers(), 0u);
}

TEST_F(TransmitTest, CancellingTheCountdownStopsTheTicker) {
    picking("d2");
    act([](Transmit& t) { t.confirm(); });
    // 1500 ms falls between the first and second ticks, so cancel() meets an armed timer.
    time.advance(1500ms);
    act([](Transmit& t) { t.cancel(); });
    EXPECT_FALSE(transmit->countdown_ticking());
    // Drops the calls and notifications of cancel() itself, so the checks below see only what a
    // leftover tick would cause.
    forget();
    time.advance(5s);
    EXPECT_TRUE(take_calls().empty());
    EXPECT_EQ(notifications, 0);
}

TEST_F(TransmitTest, SourcesAreRefreshedEveryThreeSecondsOnlyWhilePicking) {
    act([](Transmit& t) { t.set_show_in_stream(true); });
    act([](Transmit& t) { t.open_sheet(nullptr); });
    EXPECT_EQ(take_calls(), Strings{"refresh_sources(true)"}) << "at once on opening";
    time.advance(2999ms);
    EXPECT_TRUE(take_calls().empty());
    time.advance(1ms);
    EXPECT_EQ(take_calls(), Strings{"refresh_sources(true)"});
    // Changing the setting sends nothing by itself; the timer reads it when it fires.
    act([](Transmit& t) { t.set_show_in_stream(false); });
    time.advance(3s);
    EXPECT_EQ(take_calls(), Strings{"refresh_sources(false)"}) << "the current setting each time";

    act([](Transmit& t) { t.cancel(); });
    EXPECT_FALSE(transmit->refreshing());
    time.advance(30s);
    EXPECT_TRUE(take_calls().empty());

    // Not while live either, but again over a live stream's sheet.
    live();
    time.advance(30s);
    EXPECT_TRUE(take_calls().empty());
    act([](Transmit& t) { t.open_sheet(nullptr); });
    time.advance(3s);
    // One request comes from open_sheet() and one from the timer three seconds later; both carry
    // the false set earlier.
    EXPECT_EQ(take_calls(), (Strings{"refresh_sources(false)", "refresh_sources(false)"}));
}

TEST_F(TransmitTest, TimersOfAGoneTransmitDoNothing) {
    picking("d2");
    act([](Transmit& t) { t.confirm(); });
    // The model goes away with a countdown tick still due. The callbacks hold a QPointer, which is
    // null by then, so none of them can touch the model or arm another timer.
    transmit.reset();
    time.advance(5s);
    EXPECT_EQ(time.pending_timers(), 0u);
}

}  // namespace
}  // namespace feature_room::testing
