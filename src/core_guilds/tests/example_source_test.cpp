/*
 * Checks how ExampleSource changes its model and when it tells its listener. Calls such as
 * join_room, mark_read and send_message return a value or an error, while a change to rooms or
 * unread counts also reaches the recorder as a Snapshot event. A send that alters only a message
 * list raises no event, so the tests read such lists back through messages(). Counting events
 * requires a listener to be subscribed first, which StillExample does, and calls alter the source
 * for good, so the tests start from fresh ones.
 */
#include "core_guilds/example_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_guilds/example_data.h"
#include "core_guilds/example_texts.h"
#include "script_test_support.h"

namespace core_guilds {
namespace {

namespace t = example_texts;
using testing::EventRecorder;

// These ids share names with the text constants: kGaming is an id here, and t::kGaming is the text
// record it is built from. kMainRoom and kGeneral occur in more than one server and mean a place
// only together with a ServerId.
const ServerId kGaming(t::kGaming.id);
const ServerId kStudio(t::kStudio.id);
const RoomId kMainRoom(t::kMainRoom.id);
const RoomId kGameRoom(t::kGameRoom.id);
const ChannelId kGeneral(t::kGamingGeneral.name);
const ChannelId kClips(t::kClips.name);
const PersonId kUser(t::kUser.id);

// A demo source that plays no scripts, with a recorder subscribed.
struct StillExample {
    // Members initialise in the order they are declared. The initialiser of subscription uses both
    // source and recorder, so it has to stay last.
    std::shared_ptr<ExampleSource> source = build_example_data();
    EventRecorder recorder;
    Subscription subscription = [this] {
        // Set before subscribing, so that it is already in force when the recorder is attached and
        // the counts reflect only the test's own calls.
        source->set_room_script(true);
        return source->subscribe(recorder.listener());
    }();
};

// Gives an empty list both for an empty room and for a room that isn't there, so a test that needs
// the room to exist must expect people in it. If a matching server lacks the room, the search goes
// on to a later server with the same id.
std::vector<RoomMember> room_people(const Snapshot& snapshot, const ServerId& server, const RoomId& room) {
    for (const auto& s : snapshot.servers) {
        if (s.id != server) continue;
        for (const auto& r : s.rooms) {
            if (r.id == room) return r.people;
        }
    }
    return {};
}

// Returns a reference into the event, so the caller has to keep the event, or the container
// holding it, in a local variable while using the result.
const Snapshot& snapshot_in(const SourceEvent& event) {
    const auto* update = event.get_if<SourceEvent::Snapshot>();
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks need a function that returns
    // void.
    EXPECT_NE(update, nullptr) << "tag " << event.tag();
    // Gives the failing path something valid to refer to; being static, it outlives the call.
    static const Snapshot kEmpty;
    return update ? update->snapshot : kEmpty;
}

// Some counts aren't obvious. Leaving or setting the microphone outside any room still sends an
// event, while setting live there sends none. A send raises one only if it clears unread messages
// on the way, and a thread reply clears nothing.
TEST(ExampleSourceTest, OnlyChangesOfTheModelSendASnapshotEvent) {
    struct Case {
        const char* what;
        std::function<bool(ExampleSource&)> call;  // true when the call succeeded
        std::size_t events;
    };
    // Generic because the calls return results with different value types; it reduces each to
    // succeeded or failed.
    const auto ok = [](const auto& result) { return result.has_value(); };
    const Case cases[] = {
        {"snapshot", [&](ExampleSource& s) { return ok(s.snapshot()); }, 0},
        {"join a room", [&](ExampleSource& s) { return ok(s.join_room(kGaming, kMainRoom)); }, 1},
        {"leave outside any room", [&](ExampleSource& s) { return ok(s.leave_room()); }, 1},
        {"microphone outside any room", [&](ExampleSource& s) { return ok(s.set_microphone(false)); }, 1},
        {"audio", [&](ExampleSource& s) { return ok(s.set_audio(false)); }, 0},
        {"live outside any room", [&](ExampleSource& s) { return ok(s.set_live(true)); }, 0},
        {"mark a channel with unread messages read",
         [&](ExampleSource& s) { return ok(s.mark_read(kGaming, kGeneral)); }, 1},
        {"mark a read channel read", [&](ExampleSource& s) { return ok(s.mark_read(kGaming, kClips)); }, 0},
        {"messages", [&](ExampleSource& s) { return ok(s.messages(kGaming, kGeneral)); }, 0},
        {"send into a channel with unread messages",
         [&](ExampleSource& s) { return ok(s.send_message(kGaming, kGeneral, {"oi"})); }, 1},
        {"send into a read channel",
         [&](ExampleSource& s) { return ok(s.send_message(kGaming, kClips, {"oi"})); }, 0},
        {"send a thread reply",
         [&](ExampleSource& s) { return ok(s.send_message(kGaming, kGeneral, {"oi", {}, MessageId("m4")})); },
         0},
        {"react",
         [&](ExampleSource& s) { return ok(s.react(kGaming, kGeneral, MessageId("m2"), "+1", true)); }, 0},
        {"threads", [&](ExampleSource& s) { return ok(s.threads()); }, 0},
        {"poll interval", [&](ExampleSource& s) { return !s.poll_interval().has_value(); }, 0},
    };
    for (const auto& c : cases) {
        // A new source and recorder for each row, so that no row depends on an earlier one, for
        // example on kGeneral having been read already.
        StillExample example;
        EXPECT_TRUE(c.call(*example.source)) << c.what;
        EXPECT_EQ(example.recorder.count(), c.events) << c.what;
    }
}

TEST(ExampleSourceTest, FailuresNameWhatWasLookedForAndChangeNothing) {
    struct Case {
        const char* what;
        std::function<SourceResult<void>(ExampleSource&)> call;
        // Names the ids that were searched for. Errors for rooms and channels include the server,
        // while those for messages give only the message, even when it is the channel that has no
        // list.
        std::string_view error;
    };
    // A room is looked up inside the named server only: kGameRoom exists in kGaming and is still
    // not found through kStudio.
    const Case cases[] = {
        {"unknown room", [](ExampleSource& s) { return s.join_room(kGaming, RoomId("nada")); },
         "not found: room nada of server jogatina"},
        {"room of another server", [](ExampleSource& s) { return s.join_room(kStudio, kGameRoom); },
         "not found: room sala-de-jogo of server estudio-traco"},
        {"unknown server", [](ExampleSource& s) { return s.mark_read(ServerId("x"), kGeneral); },
         "not found: channel geral of server x"},
        {"unknown message",
         [](ExampleSource& s) { return s.react(kGaming, kGeneral, MessageId("m99"), "+1", true); },
         "not found: message m99"},
        {"channel without a list",
         [](ExampleSource& s) { return s.react(kGaming, ChannelId("x"), MessageId("m1"), "+1", true); },
         "not found: message m1"},
    };
    for (const auto& c : cases) {
        StillExample example;
        // The error alone doesn't show that the call left the model as it was, so the whole
        // snapshot is compared before and after. snapshot() sends no event and keeps the recorder
        // at 0.
        const auto before = example.source->snapshot().value();
        const auto result = c.call(*example.source);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error().display(), c.error) << c.what;
        EXPECT_EQ(example.source->snapshot().value(), before) << c.what;
        EXPECT_EQ(example.recorder.count(), 0u) << c.what;
    }
}

TEST(ExampleSourceTest, JoiningMovesTheUserAndRejoiningPutsTheUserLast) {
    StillExample example;
    auto& source = *example.source;
    ASSERT_TRUE(source.join_room(kGaming, kMainRoom));
    ASSERT_TRUE(source.set_live(true));
    // Live is already on, so this adds no event: one for the join and one for the first switch
    // make 2.
    ASSERT_TRUE(source.set_live(true));
    EXPECT_EQ(example.recorder.count(), 2u) << "the second live switch changes nothing";

    // Moving straight from one room to another sends a single event, not one for leaving and one
    // for joining, so the total goes from 2 to 3.
    ASSERT_TRUE(source.join_room(kGaming, kGameRoom));
    ASSERT_EQ(example.recorder.count(), 3u);
    // Kept in a local because moved refers into it.
    const auto events = example.recorder.events();
    const auto& moved = snapshot_in(events[2]);
    // Live was on in the previous room and is off in the new one, while the microphone stays on.
    // The room left behind is back to its four demo people.
    EXPECT_EQ(room_people(moved, kGaming, kGameRoom), (std::vector<RoomMember>{{kUser, true, false}}));
    EXPECT_EQ(room_people(moved, kGaming, kMainRoom).size(), 4u);

    ASSERT_TRUE(source.join_room(kGaming, kMainRoom));
    ASSERT_TRUE(source.set_microphone(false));
    // Rejoining the same room must not leave a second entry for the user: the room holds 4 + 1 = 5
    // people, not 6.
    ASSERT_TRUE(source.join_room(kGaming, kMainRoom));
    const auto people = room_people(source.snapshot().value(), kGaming, kMainRoom);
    ASSERT_EQ(people.size(), 5u);
    EXPECT_EQ(people.back(), (RoomMember{kUser, false, false}));

    // The microphone was switched off in the other server's room and the user is in no room for a
    // moment, so its state has to be kept apart from the room entry.
    ASSERT_TRUE(source.leave_room());
    ASSERT_TRUE(source.join_room(kStudio, kMainRoom));
    EXPECT_EQ(room_people(source.snapshot().value(), kStudio, kMainRoom).back(),
              (RoomMember{kUser, false, false}))
        << "the microphone state outlives the room";
}

TEST(ExampleSourceTest, MarkReadClearsCountsAndTopLevelUnreadFlags) {
    StillExample example;
    auto& source = *example.source;
    ASSERT_TRUE(source.mark_read(kGaming, kGeneral));
    const auto events = example.recorder.events();
    // at(0) throws when no event arrived, so the test fails there instead of reading past the end.
    const auto& snapshot = snapshot_in(events.at(0));
    EXPECT_EQ(snapshot.servers[0].channels[0].unread, 0u);
    const auto messages = source.messages(kGaming, kGeneral).value();
    for (const auto& m : messages) EXPECT_FALSE(m.unread) << m.id;
    EXPECT_TRUE(messages[6].mentions_me) << "other flags stay";
    // The demo starts with four entries. Reading this channel removes its mention and leaves its
    // thread and the two unread channels of other servers.
    EXPECT_EQ(source.threads().value().size(), 3u) << "the mention is read now";
}

TEST(ExampleSourceTest, SendingRefusesFalhaBeforeUsingAnIdAndNumbersTheRest) {
    StillExample example;
    auto& source = *example.source;
    // The refusal goes by the start of the text and comes before an id is taken, so these two
    // sends leave v1 for the next message.
    for (const auto* refused : {"!falha", "!falha agora mesmo"}) {
        const auto result = source.send_message(kGaming, kClips, {refused});
        ASSERT_FALSE(result) << refused;
        EXPECT_EQ(result.error(),
                  SourceError::unreachable("the example refuses a message that starts with !falha"));
    }
    // The prefix must match exactly: a capital letter here, or the leading space in the next send,
    // is enough for the text to be accepted.
    EXPECT_EQ(source.send_message(kGaming, kClips, {"!Falha"}).value().id, MessageId("v1"));
    const auto reply =
        source.send_message(kGaming, kClips, {" !falha", MessageId("c1"), std::nullopt}).value();
    EXPECT_EQ(reply.id, MessageId("v2"));
    EXPECT_EQ(reply.author, kUser);
    EXPECT_EQ(reply.time, "");
    EXPECT_EQ(reply.reply_to, MessageId("c1"));
    EXPECT_EQ(reply.send_state, SendState::Sent);

    // Takes v3 although it fails, so the next message becomes v4 and the ids in a channel can have
    // gaps.
    const auto lost = source.send_message(kGaming, kClips, {"oi", std::nullopt, MessageId("nada")});
    EXPECT_EQ(lost.error(), SourceError::not_found("message nada"));
    EXPECT_EQ(source.send_message(kGaming, kClips, {"oi"}).value().id, MessageId("v4"))
        << "a reply to an unknown root used up an id";

    const auto clips = source.messages(kGaming, kClips).value();
    // c1 and c2 plus v1, v2 and v4; neither the refused sends nor the lost reply left a message
    // behind.
    ASSERT_EQ(clips.size(), 5u);
    EXPECT_EQ(clips[2].text, "!Falha");

    // Sending needs no known server: the message starts a list under this pair of ids, and
    // messages() finds it there.
    const ServerId elsewhere("nenhum");
    EXPECT_TRUE(source.send_message(elsewhere, kGeneral, {"sozinho"}));
    const auto alone = source.messages(elsewhere, kGeneral).value();
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].text, "sozinho");
    // kClips starts with nothing unread and the other server isn't in the snapshot, so none of
    // these sends had a count to clear.
    EXPECT_EQ(example.recorder.count(), 0u);
}

TEST(ExampleSourceTest, AThreadReplyGoesUnderItsRootAndSendingReadsTheChannel) {
    StillExample example;
    auto& source = *example.source;
    // m4 starts with four replies, so this becomes the fifth, and the top-level list doesn't grow.
    ASSERT_TRUE(source.send_message(kGaming, kGeneral, {"eu também", std::nullopt, MessageId("m4")}));
    auto messages = source.messages(kGaming, kGeneral).value();
    ASSERT_EQ(messages[3].replies.size(), 5u);
    EXPECT_EQ(messages[3].replies.back().text, "eu também");
    EXPECT_TRUE(messages[5].unread) << "a thread reply reads nothing";

    // A top-level send also marks the channel read, and the list goes from 8 messages to 9.
    ASSERT_TRUE(source.send_message(kGaming, kGeneral, {"cheguei"}));
    messages = source.messages(kGaming, kGeneral).value();
    ASSERT_EQ(messages.size(), 9u);
    for (const auto& m : messages) EXPECT_FALSE(m.unread) << m.id;
    const auto events = example.recorder.events();
    // The first recorded event belongs to the second send, since the thread reply sent none.
    EXPECT_EQ(snapshot_in(events.at(0)).servers[0].channels[0].unread, 0u);
}

TEST(ExampleSourceTest, ReactFindsTopLevelMessagesAndDirectRepliesOnly) {
    // Built by hand to get a reply to a reply: r holds r1, which holds r1a. The source works on
    // this same state through the shared pointer.
    auto locked = std::make_shared<LockedExampleState>();
    Message root("r", "ana", "", "");
    Message reply("r1", "ana", "", "");
    // Has to come before reply is pushed into root: push_back stores a copy, which later changes
    // to the local variable would not reach.
    reply.replies.push_back(Message("r1a", "ana", "", ""));
    root.replies.push_back(reply);
    // Lists are keyed by server and channel together. No server is added here, and react still
    // finds its message through the list.
    locked->state.messages[{kGaming, kGeneral}] = {root};
    ExampleSource source(locked);

    EXPECT_TRUE(source.react(kGaming, kGeneral, MessageId("r"), "boa", true));
    EXPECT_TRUE(source.react(kGaming, kGeneral, MessageId("r1"), "+1", true));
    // The search goes one level below the top-level messages, so r1 is found and r1a is not.
    EXPECT_EQ(source.react(kGaming, kGeneral, MessageId("r1a"), "+1", true).error(),
              SourceError::not_found("message r1a"));
    const auto stored = source.messages(kGaming, kGeneral).value().at(0);
    EXPECT_EQ(stored.reactions, (std::vector<MessageReaction>{{"boa", 1, true}}));
    EXPECT_EQ(stored.replies[0].reactions, (std::vector<MessageReaction>{{"+1", 1, true}}));

    auto demo = build_example_data();
    // Joining a reaction that others have given raises its count from 3 to 4 in place and marks
    // the user as part of it; a new reaction, as above, starts at 1.
    ASSERT_TRUE(demo->react(kGaming, kGeneral, MessageId("m2"), std::string(t::kLaughter), true));
    EXPECT_EQ(demo->messages(kGaming, kGeneral).value()[1].reactions[0],
              (MessageReaction{std::string(t::kLaughter), 4, true}));
}

// The general channel yields a mention and a thread but no UnreadChannel entry, although it has
// three unread messages. An UnreadChannel entry carries the channel's stored count, 5 in the last
// case where the list has one message, and the text of the last message.
TEST(ExampleSourceTest, ThreadsOnTheDemoData) {
    const auto activity = build_example_data()->threads().value();
    // The author stays unset unless it is passed, since only the mention entry names one.
    const auto at = [](const t::ServerText& s, const t::ChannelText& c, ThreadActivityKind kind,
                       std::string_view text, std::optional<PersonId> author = std::nullopt) {
        return ThreadActivity{ServerId(s.id),    ChannelId(c.name), std::move(kind),
                              std::string(text), std::nullopt,      std::move(author)};
    };
    EXPECT_THAT(
        activity,
        ::testing::ElementsAre(
            at(t::kGaming, t::kGamingGeneral, {ThreadActivityKind::Mention{MessageId("m7")}}, t::kM7,
               PersonId(t::kBeatriz.id)),
            at(t::kGaming, t::kGamingGeneral, {ThreadActivityKind::Thread{4, MessageId("m4")}}, t::kM4),
            at(t::kStudio, t::kDesign, {ThreadActivityKind::UnreadChannel{2}}, t::kD3),
            at(t::kStudy, t::kStudyGeneral, {ThreadActivityKind::UnreadChannel{5}}, t::kT1)));
}

// A source holds one listener at a time: subscribing again replaces the earlier one, and an older
// subscription then has nothing left to cancel.
TEST(ExampleSourceTest, EachSubscriptionCancelsOnlyTheListenerItWasMadeFor) {
    auto source = build_example_data();
    source->set_room_script(true);
    EventRecorder first;
    EventRecorder second;
    // Shows when the first listener is destroyed. The lambda holds a copy of the pointer, so the
    // use count is back to 1 only once the source has let go of it.
    auto token = std::make_shared<int>(0);
    auto first_subscription = source->subscribe(
        [listener = first.listener(), token](SourceEvent event) { listener(std::move(event)); });
    auto second_subscription = source->subscribe(second.listener());
    EXPECT_EQ(token.use_count(), 1) << "the replaced listener is dropped at once";

    std::move(first_subscription).cancel();
    // Leaving outside any room still sends one event, which makes it a simple probe for who is
    // listening.
    ASSERT_TRUE(source->leave_room());
    EXPECT_EQ(first.count(), 0u);
    EXPECT_EQ(second.count(), 1u) << "a stale cancel leaves the newer listener";

    {
        // Takes over the subscription so that it is destroyed at the closing brace without
        // cancel() having been called.
        Subscription dropped = std::move(second_subscription);
    }
    ASSERT_TRUE(source->leave_room());
    EXPECT_EQ(second.count(), 2u) << "dropping a subscription keeps the listener";

    EventRecorder third;
    auto third_subscription = source->subscribe(third.listener());
    // This subscription belongs to the current listener, so cancelling it does stop the events.
    std::move(third_subscription).cancel();
    ASSERT_TRUE(source->leave_room());
    EXPECT_EQ(third.count(), 0u);
}

}  // namespace
}  // namespace core_guilds
