/*
 * Drives the demo source's scripts on a clock the test turns by hand and checks the events a
 * listener receives. The usual order is to join a room, wait until the script thread waits on the
 * clock, advance it, then wait for the recorder to reach a count. Skipping either wait would race
 * with the script thread. Joins, leaves and microphone switches that succeed also send one event
 * each, so the expected counts include them.
 */
#include "core_guilds/room_script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core_guilds/example_data.h"
#include "core_guilds/example_texts.h"
#include "script_test_support.h"

namespace core_guilds {
namespace {

namespace t = example_texts;
using std::chrono::seconds;
using testing::EventRecorder;
using testing::Flag;

const ServerId kGaming(t::kGaming.id);
const ServerId kStudio(t::kStudio.id);
const RoomId kMainRoom(t::kMainRoom.id);

// The demo source on a hand-turned clock, with a recorder subscribed.
struct ScriptedExample {
    // Raised by the clock's destructor. The test shares it, so it can still be waited on after the
    // clock is gone.
    std::shared_ptr<Flag> clock_gone = std::make_shared<Flag>();
    testing::FakeScriptClock* clock = nullptr;  // owned by the source's state and its threads
    std::shared_ptr<ExampleSource> source = build_example_data();
    EventRecorder recorder;
    std::optional<Subscription> subscription;

    // The clock is set before anything can join a room, so a script never starts on another one.
    // When a listener is passed in, the recorder member is not subscribed and stays empty.
    explicit ScriptedExample(Listener listener = nullptr) {
        auto owned = std::make_shared<testing::FakeScriptClock>(clock_gone);
        clock = owned.get();
        source->set_script_clock(std::move(owned));
        subscription = source->subscribe(listener ? std::move(listener) : recorder.listener());
    }
    ~ScriptedExample() {
        // Ends a script that is still waiting. After drop_source() there is no source left to ask.
        if (source) (void)source->leave_room();
    }

    // Drops every handle to the source, without cancelling.
    void drop_source() {
        source.reset();
        // Destroying a subscription does not detach its listener, so a running script step can
        // still deliver its event.
        subscription.reset();
    }
};

// The match covers the flags as well as the id. Any other kind of event also gives false, so a
// check that the visitor is absent needs a check of the event's tag beside it.
bool visitor_in_main_room(const SourceEvent& event) {
    const auto* update = event.get_if<SourceEvent::Snapshot>();
    if (update == nullptr) return false;
    const auto& people = update->snapshot.servers.at(0).rooms.at(0).people;
    return std::ranges::find(people, RoomMember{PersonId(t::kVisitor.id), true, false}) != people.end();
}

const SourceEvent kFirstSpeaks = SourceEvent::Speaking{PersonId(t::kFirstSpeaker.id)};
const SourceEvent kSecondSpeaks = SourceEvent::Speaking{PersonId(t::kSecondSpeaker.id)};
const SourceEvent kNobodySpeaks = SourceEvent::Speaking{std::nullopt};

// The steps fall at up to 9 s for the first three, then at 13, 16, 19, 22 and 34 s. With the
// join's snapshot that makes nine events.
TEST(RoomScriptTest, TheDemoRoomPlaysItsTimeline) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));

    // A late wake-up plays every step that is due, in order.
    example.clock->advance(seconds(9));
    ASSERT_TRUE(example.recorder.wait_for(4));
    // Each advance makes exactly one more step due: 9 + 4 = 13 s, then 16, 19, 22 and 34 s.
    for (const int step : {4, 3, 3, 3, 12}) {
        const std::size_t before = example.recorder.count();
        example.clock->advance(seconds(step));
        ASSERT_TRUE(example.recorder.wait_for(before + 1)) << "after " << step << " s more";
    }
    const auto events = example.recorder.events();
    // The waits above accept more events than asked for, so the exact count is checked here.
    ASSERT_EQ(events.size(), 9u);
    EXPECT_EQ(events[0].tag(), 0u);
    EXPECT_FALSE(visitor_in_main_room(events[0]));
    EXPECT_EQ(events[1], kFirstSpeaks);
    EXPECT_EQ(events[2], kNobodySpeaks);
    EXPECT_EQ(events[3], kSecondSpeaks);
    EXPECT_EQ(events[4], kNobodySpeaks);
    EXPECT_EQ(events[5], SourceEvent(SourceEvent::Reconnecting{true}));
    EXPECT_EQ(events[6], SourceEvent(SourceEvent::Reconnecting{false}));
    EXPECT_TRUE(visitor_in_main_room(events[7])) << "the visitor at 22 s";
    EXPECT_EQ(events[8].tag(), 0u);
    EXPECT_FALSE(visitor_in_main_room(events[8])) << "and gone at 34 s";
}

TEST(RoomScriptTest, LeavingStopsTheScriptAndTheVisitorStays) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    // At 25 s the visitor, who came at 22 s, is still there. The later advance reaches 45 s, past
    // the 34 s at which a running script would have removed them.
    example.clock->advance(seconds(25));
    ASSERT_TRUE(example.recorder.wait_for(8));
    ASSERT_TRUE(example.source->leave_room());
    example.clock->advance(seconds(20));
    const auto events = example.recorder.events();
    ASSERT_EQ(events.size(), 9u) << "nothing after the leave's snapshot";
    EXPECT_TRUE(visitor_in_main_room(events[8]));
}

TEST(RoomScriptTest, RejoiningRestartsTheTimelineAfterTheOldThreadEnded) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    example.clock->advance(seconds(10));
    ASSERT_TRUE(example.recorder.wait_for(4));
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    EXPECT_EQ(example.recorder.count(), 5u) << "the old thread has ended when the join returns";
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    // The clock now stands 12 s after the first join but 2 s after the second. Only a timeline
    // counted from the second join has the first speaker due here.
    example.clock->advance(seconds(2));
    ASSERT_TRUE(example.recorder.wait_for(6));
    EXPECT_EQ(example.recorder.events()[5], kFirstSpeaks);
}

TEST(RoomScriptTest, ARoomWithoutBothSpeakersStopsTheScriptAndStartsNone) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    ASSERT_TRUE(example.source->join_room(kStudio, kMainRoom));
    EXPECT_TRUE(example.clock->wait_for_waiters(0));
    example.clock->advance(seconds(60));
    // The two events are the snapshots of the two joins. A full minute adds nothing.
    EXPECT_EQ(example.recorder.count(), 2u);
}

TEST(RoomScriptTest, ClosingTheMicrophoneInARoomRemindsAfterThreeSeconds) {
    ScriptedExample example;
    auto& source = *example.source;
    auto& clock = *example.clock;
    ASSERT_TRUE(source.join_room(kStudio, kMainRoom));
    ASSERT_TRUE(source.set_microphone(false));
    ASSERT_TRUE(clock.wait_for_waiters(1));
    clock.advance(seconds(3));
    ASSERT_TRUE(example.recorder.wait_for(3));
    EXPECT_EQ(example.recorder.events()[2], SourceEvent(SourceEvent::VoiceWhileMuted{}));

    ASSERT_TRUE(source.set_microphone(false));
    ASSERT_TRUE(clock.wait_for_waiters(1));
    ASSERT_TRUE(source.set_microphone(true));
    EXPECT_TRUE(clock.wait_for_waiters(0)) << "opening the microphone ends the reminder";
    clock.advance(seconds(10));
    EXPECT_EQ(example.recorder.count(), 5u);

    // Closing again restarts the wait. After 2 + 2 s, four seconds have passed since the first
    // close but only two since the second, so the reminder needs one second more.
    ASSERT_TRUE(source.set_microphone(false));
    ASSERT_TRUE(clock.wait_for_waiters(1));
    clock.advance(seconds(2));
    ASSERT_TRUE(source.set_microphone(false));
    ASSERT_TRUE(clock.wait_for_waiters(1));
    clock.advance(seconds(2));
    EXPECT_EQ(example.recorder.count(), 7u) << "the second close restarted the three seconds";
    clock.advance(seconds(1));
    ASSERT_TRUE(example.recorder.wait_for(8));
    EXPECT_EQ(example.recorder.events()[7], SourceEvent(SourceEvent::VoiceWhileMuted{}));

    ASSERT_TRUE(source.leave_room());
    ASSERT_TRUE(source.set_microphone(false));
    EXPECT_TRUE(clock.wait_for_waiters(0)) << "no reminder outside a room";
}

TEST(RoomScriptTest, AStillSourceRecordsScriptsButPlaysNone) {
    ScriptedExample example;
    // True holds new scripts back, both the room's timeline and the microphone reminder. The two
    // events counted below come from the join and the microphone switch themselves.
    example.source->set_room_script(true);
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.source->set_microphone(false));
    example.clock->advance(seconds(60));
    EXPECT_EQ(example.recorder.count(), 2u);
    EXPECT_TRUE(example.clock->wait_for_waiters(0));
}

TEST(RoomScriptTest, TheStillSwitchLeavesARunningScriptPlaying) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    // The switch matters when a script starts, not while it runs, so the step at 2 s still
    // arrives.
    example.source->set_room_script(true);
    example.clock->advance(seconds(2));
    ASSERT_TRUE(example.recorder.wait_for(2));
    EXPECT_EQ(example.recorder.events()[1], kFirstSpeaks);
}

TEST(RoomScriptTest, DroppingTheSourceWhileItsScriptWaitsEndsTheThread) {
    ScriptedExample example;
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    example.drop_source();
    // The waiting thread must not keep the source alive. If it did, the clock would never be
    // released and this wait would fail at its cap.
    EXPECT_TRUE(example.clock_gone->wait()) << "the script thread ended and let go of its clock";
    EXPECT_EQ(example.recorder.count(), 1u);
}

TEST(RoomScriptTest, TheLastHandleReleasedOnTheScriptThreadEndsItCleanly) {
    auto reached = std::make_shared<Flag>();
    auto gate = std::make_shared<Flag>();
    // The example's own recorder is not subscribed here because a listener is passed in, so this
    // one keeps the events.
    EventRecorder recorder;
    // Holds the script thread inside its first step until the test has
    // dropped its handles, so the thread's own handle is the last one.
    ScriptedExample example([reached, gate, record = recorder.listener()](SourceEvent event) {
        // Read before the event is moved into the recorder.
        const bool speaking = event.get_if<SourceEvent::Speaking>() != nullptr;
        record(std::move(event));
        if (speaking) {
            reached->raise();
            (void)gate->wait();
        }
    });
    ASSERT_TRUE(example.source->join_room(kGaming, kMainRoom));
    ASSERT_TRUE(example.clock->wait_for_waiters(1));
    example.clock->advance(seconds(2));
    ASSERT_TRUE(reached->wait());
    // The order matters: the thread must already be inside its step, or dropping the handles would
    // end it while it waits, as in the test above. Opening the gate afterwards lets it release the
    // last handle itself, where waiting for its own end would never finish.
    example.drop_source();
    gate->raise();
    EXPECT_TRUE(example.clock_gone->wait());
    EXPECT_EQ(recorder.count(), 2u);
}

}  // namespace
}  // namespace core_guilds
