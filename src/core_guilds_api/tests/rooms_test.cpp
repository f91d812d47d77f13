// Joining, leaving and switching in voice rooms through an engine, and what the engine reports.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "core_guilds/tests/script_test_support.h"
#include "core_guilds_api/testing/fake_voice_engine.h"
#include "core_guilds_api/tests/source_fixture.h"
#include "platform/log_capture.h"

namespace core_guilds_api::testing {
namespace {

using core_guilds::MicrophoneError;
using core_guilds::PersonId;
using core_guilds::RoomId;
using core_guilds::ServerId;
using core_guilds::SourceError;
using core_guilds::SourceEvent;
using core_guilds::SourceResult;
using core_guilds::testing::EventRecorder;
using core_guilds::testing::FakeScriptClock;
namespace log = platform::log;

const ServerId kServer("s1");
const RoomId kRoom1("r1");
const RoomId kRoom2("r2");

// The fake clock is handed in and not kept, so no test here advances it: no refresh reading takes
// place, and the events recorded come from the source's calls and the engine's reports.
class RoomsTest : public SourceFixture {
protected:
    RoomsTest()
        : SourceFixture(
              {.interval = std::chrono::seconds(10), .clock = std::make_shared<FakeScriptClock>()}) {
        serve({{server_record("s1", {"r1", "r2"}), VoiceStates{.available = true, .channels = {}}}});
        for (const char* room : {"r1", "r2"}) {
            backend->answer(std::string("voice_token s1 ") + room,
                            VoiceToken{.token = "secret",
                                       .url = std::string("wss://voice/") + room,
                                       .identity = "member-me-s1"});
        }
        source->set_voice(engine);
        subscription = source->subscribe(recorder.listener());
    }

    // The room joined now, as (room, serial); absent when none.
    [[nodiscard]] std::optional<std::pair<std::string, std::uint64_t>> joined() const {
        const auto held = state->lock();
        if (!state->cache.room) return std::nullopt;
        // The serial tells one join from another, also when the room is the same; a first join has
        // 1.
        return std::pair{state->cache.room->room.text(), state->cache.room->serial};
    }

    // Runs `operation` on a thread of its own; the answer is ready after `finish`.
    class Running {
    public:
        // Hands `this` to the thread, so the object must stay where it is, and finish() must be
        // called once: destroying a std::thread that was not joined ends the program.
        explicit Running(std::function<SourceResult<void>()> operation)
            : thread_([this, operation = std::move(operation)] { result_ = operation(); }) {}
        SourceResult<void> finish() {
            thread_.join();
            return result_;
        }

    private:
        // Declared before thread_ because members are built in this order: the operation may
        // finish at once and needs a built result_ to write to.
        SourceResult<void> result_;
        std::thread thread_;
    };

    std::shared_ptr<FakeVoiceEngine> engine = std::make_shared<FakeVoiceEngine>();
    EventRecorder recorder;
    core_guilds::Subscription subscription;
};

std::vector<std::string> people_of(const SourceEvent& event, const std::string& room) {
    const auto* snapshot = event.get_if<SourceEvent::Snapshot>();
    // A marker and not an empty list, so that another kind of event cannot pass for a room with
    // nobody in it.
    if (snapshot == nullptr) return {"(not a snapshot)"};
    return people_in(snapshot->snapshot, "s1", room);
}

using Nobody = std::vector<std::string>;
// The id under which the signed-in person appears in a snapshot; the engine knows the same person
// as "member-me-s1".
const std::vector<std::string> kOwn{"own"};

TEST_F(RoomsTest, SwitchesWithoutARoomSucceedAndCallNothing) {
    EXPECT_TRUE(source->set_microphone(false).has_value());
    EXPECT_TRUE(source->set_audio(false).has_value());
    EXPECT_TRUE(source->set_live(true).has_value());
    EXPECT_TRUE(engine->calls().empty());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    // The source tells the engine to leave before it joins, even with no room joined. Both
    // switches are on because set_microphone(false) and set_audio(false) above, with no room,
    // stored nothing.
    EXPECT_EQ(engine->calls(),
              (std::vector<std::string>{"leave", "join wss://voice/r1 member-me-s1 mic=on audio=on"}));
    EXPECT_EQ(engine->joins().at(0).token, "secret");
}

TEST_F(RoomsTest, LeavingWithoutARoomStillTellsTheEngine) {
    EXPECT_TRUE(source->leave_room().has_value());
    EXPECT_EQ(engine->calls(), (std::vector<std::string>{"leave"}));
    EXPECT_EQ(recorder.count(), 0U);
}

TEST_F(RoomsTest, AJoinThatFailsBeforeTheEngineKeepsTheRoomJoinedBefore) {
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    // The first two scripts fail one call only, and the third concerns a server no other row uses,
    // so no row spoils the next.
    const struct {
        const char* name;
        std::function<void()> script;
        ServerId server;
        SourceError::Kind kind;
    } cases[] = {
        {"grant refused", [&] { backend->answer_once("voice_token s1 r2", status_error(403)); }, kServer,
         SourceError::Kind::Refused},
        {"signed out", [&] { provider.fail_once(SourceError::not_signed_in()); }, kServer,
         SourceError::Kind::NotSignedIn},
        {"server gone", [&] { backend->answer("guild s9", status_error(404)); }, ServerId("s9"),
         SourceError::Kind::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        const auto result = source->join_room(c.server, kRoom2);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind(), c.kind);
        EXPECT_EQ(joined(), std::pair(std::string("r1"), std::uint64_t{1}));
    }
    // Just the leave and join of the first room: the grant is obtained before the engine is told
    // to leave, which is what keeps the old session when the grant fails.
    EXPECT_EQ(engine->calls().size(), 2U);
}

TEST_F(RoomsTest, JoiningAnotherRoomTakesThePersonOutOfTheFirstBeforeTheEngineJoins) {
    // Fills the cache without sending an event; the joins below change this snapshot and send it.
    ASSERT_TRUE(source->snapshot().has_value());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    ASSERT_EQ(recorder.count(), 1U);  // the person shows in the room before the engine reports anyone
    EXPECT_EQ(people_of(recorder.events()[0], "r1"), kOwn);

    // Holds the engine inside its join, so the state between leaving r1 and entering r2 can be
    // looked at. join_room() does not return meanwhile, hence the thread of its own.
    const auto held_join = engine->hold_join();
    Running join([&] { return source->join_room(kServer, kRoom2); });
    ASSERT_TRUE(held_join->wait_entered());
    ASSERT_EQ(recorder.count(), 2U);
    EXPECT_EQ(people_of(recorder.events()[1], "r1"), Nobody{});
    held_join->release();
    ASSERT_TRUE(join.finish().has_value());

    const auto events = recorder.events();
    ASSERT_EQ(events.size(), 3U);
    EXPECT_EQ(people_of(events[2], "r2"), kOwn);
    EXPECT_EQ(engine->calls(),
              (std::vector<std::string>{"leave", "join wss://voice/r1 member-me-s1 mic=on audio=on", "leave",
                                        "join wss://voice/r2 member-me-s1 mic=on audio=on"}));
    EXPECT_EQ(joined(), std::pair(std::string("r2"), std::uint64_t{2}));
}

TEST_F(RoomsTest, AnEngineFailureOnJoinEndsTheRoomLeftForIt) {
    engine->fail_join_once({VoiceError::Failed{"no media"}});
    auto result = source->join_room(kServer, kRoom1);
    EXPECT_EQ(result.error(), SourceError::unreachable("no media"));
    EXPECT_EQ(recorder.count(), 0U);  // no room was left for it

    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    engine->fail_join_once({VoiceError::Microphone{MicrophoneError::NotAllowed}});
    result = source->join_room(kServer, kRoom2);
    EXPECT_EQ(result.error(), SourceError::microphone(MicrophoneError::NotAllowed));
    // r1 was given up before the engine tried r2, and the source does not go back to it. The
    // caller gets the error, and the listener gets RoomEnded with the same cause spelt out.
    EXPECT_EQ(recorder.events().back(),
              SourceEvent(SourceEvent::RoomEnded{"left for another room, which could not be joined: "
                                                 "the microphone could not open: not allowed in this room"}));
    EXPECT_FALSE(joined().has_value());
}

TEST_F(RoomsTest, ALeaveDuringTheEngineJoinUndoesThatJoin) {
    const auto held_join = engine->hold_join();
    Running join([&] { return source->join_room(kServer, kRoom1); });
    ASSERT_TRUE(held_join->wait_entered());
    ASSERT_TRUE(source->leave_room().has_value());
    held_join->release();
    // The engine's join itself succeeded; the source finds on its return that the room was left
    // meanwhile and answers with an error.
    EXPECT_EQ(join.finish().error(), SourceError::unreachable("left the room as it was joined"));
    // The third call belongs to leave_room(), the fourth to the late join. Without the fourth the
    // engine would stay in r1, since its join ended after leave_room() had told it to leave.
    EXPECT_EQ(engine->calls(),
              (std::vector<std::string>{"leave", "join wss://voice/r1 member-me-s1 mic=on audio=on", "leave",
                                        "leave"}));
    EXPECT_FALSE(joined().has_value());
}

TEST_F(RoomsTest, AnOlderJoinThatFinishesLateNeverLeavesTheNewerJoinsSession) {
    const auto held_join = engine->hold_join();
    Running older([&] { return source->join_room(kServer, kRoom1); });
    ASSERT_TRUE(held_join->wait_entered());
    ASSERT_TRUE(source->join_room(kServer, kRoom2).has_value());
    held_join->release();
    EXPECT_EQ(older.finish().error(), SourceError::unreachable("left the room as it was joined"));
    // No "leave" follows the second join, unlike in the test above: the older join finds a newer
    // one in its place, and a leave from it would end the session in r2.
    EXPECT_EQ(engine->calls(),
              (std::vector<std::string>{"leave", "join wss://voice/r1 member-me-s1 mic=on audio=on", "leave",
                                        "join wss://voice/r2 member-me-s1 mic=on audio=on"}));
    EXPECT_EQ(joined(), std::pair(std::string("r2"), std::uint64_t{2}));
}

TEST_F(RoomsTest, EventsOfAnEarlierJoinOrALeftRoomChangeNothing) {
    ASSERT_TRUE(source->snapshot().has_value());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());  // again: a new serial
    const auto before = recorder.count();
    // The number picks the join whose callback is used, counted from 0, so 0 is serial 1 and 1 is
    // serial 2. Both joins are for r1, so the room's name could not tell the late reports from the
    // current ones.
    engine->fire(0, {VoiceEvent::Participants{{{.identity = "member-m1"}}}});
    engine->fire(0, {VoiceEvent::Speakers{{"member-m1"}}});
    engine->fire(0, {VoiceEvent::Ended{"old"}});
    EXPECT_EQ(recorder.count(), before);
    EXPECT_EQ(joined(), std::pair(std::string("r1"), std::uint64_t{2}));

    engine->fire(1, {VoiceEvent::Participants{{{.identity = "member-m1"}}}});
    ASSERT_EQ(recorder.count(), before + 1);
    // A report replaces the room's people as a whole: it names only m1, so the signed-in person is
    // no longer listed.
    EXPECT_EQ(people_of(recorder.events().back(), "r1"), (std::vector<std::string>{"m1"}));

    ASSERT_TRUE(source->leave_room().has_value());
    const auto left = recorder.count();
    engine->fire(1, {VoiceEvent::Reconnecting{}});
    // The engine outlives the source here and still has its callback, which must do nothing once
    // the state is gone.
    source.reset();
    state.reset();
    engine->fire(1, {VoiceEvent::Reconnecting{}});  // the source is gone
    EXPECT_EQ(recorder.count(), left);
}

TEST_F(RoomsTest, TheSpeakerIsTheFirstMemberIdentityAndOnlyAChangeIsSent) {
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    const auto before = recorder.count();
    // The first usable identity counts: "guest-1" has no "member-" prefix and "member-" has no id
    // after it, so "member-42-desktop" is taken, and its id ends at the next dash, giving 42.
    // "member-7" comes too late.
    engine->fire({VoiceEvent::Speakers{{"guest-1", "member-", "member-42-desktop", "member-7"}}});
    // The same speaker again sends nothing. Then the person's own identity gives "own" and not
    // "me", and the empty list gives no speaker; "guest-2" also means no speaker, which is no
    // change. Five reports, three events.
    engine->fire({VoiceEvent::Speakers{{"member-42-desktop"}}});
    engine->fire({VoiceEvent::Speakers{{"member-me-s1"}}});
    engine->fire({VoiceEvent::Speakers{}});
    engine->fire({VoiceEvent::Speakers{{"guest-2"}}});
    const auto events = recorder.events();
    EXPECT_EQ(std::vector(events.begin() + static_cast<std::ptrdiff_t>(before), events.end()),
              (std::vector<SourceEvent>{SourceEvent::Speaking{PersonId("42")},
                                        SourceEvent::Speaking{PersonId("own")},
                                        SourceEvent::Speaking{std::nullopt}}));
}

TEST_F(RoomsTest, TheEndOfTheRoomIsLoggedSentAndSetsBothSwitchesAgain) {
    ASSERT_TRUE(source->snapshot().has_value());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    ASSERT_TRUE(source->set_microphone(false).has_value());
    ASSERT_TRUE(source->set_audio(false).has_value());
    const log::Capture captured;
    const auto before = recorder.count();
    engine->fire({VoiceEvent::Ended{"the server closed the room"}});

    const auto ended = captured.with_message("the room ended");
    ASSERT_EQ(ended.size(), 1U);
    EXPECT_EQ(ended[0].level, log::Level::Info);
    EXPECT_EQ(ended[0].target, kSourceLogTarget);
    EXPECT_EQ(ended[0].field("reason"), "the server closed the room");
    const auto events = recorder.events();
    ASSERT_EQ(events.size(), before + 2);
    EXPECT_EQ(events[before], SourceEvent(SourceEvent::RoomEnded{"the server closed the room"}));
    EXPECT_EQ(people_of(events[before + 1], "r1"), Nobody{});
    EXPECT_FALSE(joined().has_value());

    ASSERT_TRUE(source->join_room(kServer, kRoom2).has_value());
    // The end of a room reported by the engine puts both switches back on; a join alone would have
    // kept them off.
    EXPECT_EQ(engine->calls().back(), "join wss://voice/r2 member-me-s1 mic=on audio=on");
}

TEST_F(RoomsTest, ParticipantsMicrophoneAndConnectionReports) {
    ASSERT_TRUE(source->snapshot().has_value());
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    const auto before = recorder.count();
    engine->fire({VoiceEvent::Participants{{{.identity = "member-me-s1", .microphone = true},
                                            {.identity = "member-m1-desktop", .live = true}}}});
    engine->fire({VoiceEvent::MicrophoneFailed{MicrophoneError::DeviceFailed}});
    engine->fire({VoiceEvent::Reconnecting{}});
    engine->fire({VoiceEvent::Reconnected{}});
    const auto events = recorder.events();
    ASSERT_EQ(events.size(), before + 4);
    EXPECT_EQ(people_of(events[before], "r1"), (std::vector<std::string>{"own", "m1"}));
    EXPECT_EQ(events[before + 1], SourceEvent(SourceEvent::MicrophoneFailed{MicrophoneError::DeviceFailed}));
    EXPECT_EQ(events[before + 2], SourceEvent(SourceEvent::Reconnecting{true}));
    EXPECT_EQ(events[before + 3], SourceEvent(SourceEvent::Reconnecting{false}));
    {
        // MicrophoneFailed also turns the stored switch off, which is why the next join asks for
        // mic=off. The block releases the lock before join_room(), which needs it.
        const auto held = state->lock();
        EXPECT_FALSE(state->cache.microphone);
    }
    ASSERT_TRUE(source->join_room(kServer, kRoom2).has_value());  // a join keeps the switches
    EXPECT_EQ(engine->calls().back(), "join wss://voice/r2 member-me-s1 mic=off audio=on");
}

TEST_F(RoomsTest, ASwitchTheEngineRefusesKeepsTheStoredFlag) {
    ASSERT_TRUE(source->join_room(kServer, kRoom1).has_value());
    // The engine is asked first and the flag changes only when it agrees, so the stored state does
    // not drift from the engine's.
    engine->fail_switch_once({VoiceError::Microphone{MicrophoneError::NotAllowed}});
    EXPECT_EQ(source->set_microphone(false).error(), SourceError::microphone(MicrophoneError::NotAllowed));
    engine->fail_switch_once({VoiceError::Unsupported{}});
    EXPECT_EQ(source->set_audio(false).error().kind(), SourceError::Kind::Unsupported);
    {
        const auto held = state->lock();
        EXPECT_TRUE(state->cache.microphone);
        EXPECT_TRUE(state->cache.audio);
    }
    ASSERT_TRUE(source->set_microphone(false).has_value());
    const auto held = state->lock();
    EXPECT_FALSE(state->cache.microphone);
}

using NoVoiceTest = SourceFixture;

// The missing engine is checked before the room: with an engine and no room, the switches succeed
// instead.
TEST_F(NoVoiceTest, WithoutAnEngineEveryRoomOperationIsUnsupportedAndAsksNothing) {
    const std::function<SourceResult<void>()> operations[] = {
        [&] { return source->join_room(kServer, kRoom1); },
        [&] { return source->leave_room(); },
        [&] { return source->set_microphone(true); },
        [&] { return source->set_audio(false); },
        [&] { return source->set_live(true); },
    };
    for (const auto& operation : operations) {
        EXPECT_EQ(operation().error(), SourceError::unsupported("voice rooms are not in this version yet"));
    }
    // The refusal comes before any connection or backend call, so even a join asks for no grant.
    EXPECT_TRUE(backend->calls().empty());
    EXPECT_EQ(provider.connects(), 0U);
}

}  // namespace
}  // namespace core_guilds_api::testing
