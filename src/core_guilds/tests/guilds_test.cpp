/*
 * Checks how two pieces of room state respond to SourceEvents. GuildsState holds the snapshot and
 * the joined room, while RoomSignalsState holds passing signals such as reconnecting and who is
 * speaking; RoomEnded clears the room in the first and the signals in the second. Both are first
 * tested as plain values that can be copied and compared. Guilds and RoomSignals then offer the
 * same operations to observers, with changes made inside framework::update.
 */
#include "core_guilds/guilds.h"

#include <gtest/gtest.h>

#include "core_guilds/room_signals.h"
#include "framework/entity.h"

namespace core_guilds {
namespace {

// The rooms differ only by id, and ids may repeat within a server or across servers, which the
// lookup tests use to see which match wins.
Server server_with_rooms(std::string_view id, std::initializer_list<std::string_view> rooms) {
    Server server(id, "Servidor", "SV");
    for (const auto room : rooms) server.rooms.emplace_back(room, "Sala");
    return server;
}

Snapshot snapshot_with(std::vector<Server> servers) {
    return Snapshot{{}, std::move(servers), PersonId("voce")};
}

// The third value is the microphone flag, the one that a microphone failure clears; it is already
// off here.
const JoinedRoom kJoined{ServerId("s1"), RoomId("r1"), false, true, true};

// The search settles on the first server with the id. In the last case a second s1 lists r1 but
// the first doesn't, so the user is taken out of the room.
TEST(GuildsStateTest, ASnapshotKeepsTheJoinedRoomOnlyWhileTheFirstServerWithItsIdListsIt) {
    struct Case {
        const char* what;
        std::vector<Server> servers;
        bool kept;
    };
    const Case cases[] = {
        {"room still listed", {server_with_rooms("s1", {"r1", "r2"})}, true},
        {"room gone", {server_with_rooms("s1", {"r2"})}, false},
        {"server gone", {server_with_rooms("s2", {"r1"})}, false},
        {"only a later server with the id has it",
         {server_with_rooms("s1", {"r2"}), server_with_rooms("s1", {"r1"})},
         false},
    };
    for (const auto& c : cases) {
        GuildsState guilds{Snapshot{}, kJoined};
        const auto snapshot = snapshot_with(c.servers);
        guilds.apply(SourceEvent::Snapshot{snapshot});
        // The new snapshot is stored in each case; only the joined room depends on what it lists.
        EXPECT_EQ(guilds.snapshot, snapshot) << c.what;
        EXPECT_EQ(guilds.room, c.kept ? std::optional(kJoined) : std::nullopt) << c.what;
    }
}

TEST(GuildsStateTest, FindJoinedTakesTheFirstServerAndRoomWithTheirIds) {
    // r1 appears twice in this server, at indexes 1 and 2, and again in s0 and in a later s1, so
    // just one of four entries is the right answer.
    auto first = server_with_rooms("s1", {"r2", "r1", "r1"});
    first.rooms[1].name = "Primeira";
    const auto snapshot =
        snapshot_with({server_with_rooms("s0", {"r1"}), first, server_with_rooms("s1", {"r1"})});
    const auto place = find_joined(snapshot, kJoined);
    // Compares addresses, because equal entries elsewhere would hide a wrong pick. The pointers
    // lead into the snapshot that was passed in, which has to outlive them.
    ASSERT_EQ(place.server, &snapshot.servers[1]);
    ASSERT_EQ(place.room, &snapshot.servers[1].rooms[1]);

    const auto roomless = snapshot_with({server_with_rooms("s1", {"r2"})});
    EXPECT_EQ(find_joined(roomless, kJoined).server, &roomless.servers[0])
        << "the server still names the place";
    EXPECT_EQ(find_joined(roomless, kJoined).room, nullptr);
    EXPECT_EQ(find_joined(snapshot_with({}), kJoined).server, nullptr);

    Guilds guilds;
    EXPECT_EQ(guilds.joined_room(), nullptr) << "outside a room";
    guilds.apply(SourceEvent::Snapshot{snapshot});
    guilds.set_room(kJoined);
    // The pointer leads into the snapshot that guilds holds, so it shouldn't be kept across the
    // next one applied.
    EXPECT_EQ(guilds.joined_room(), &guilds.snapshot().servers[1].rooms[1]);
}

TEST(GuildsStateTest, MicrophoneFailureAndRoomEndTouchOnlyTheJoinedRoom) {
    // Outside a room there is no microphone flag to clear, so the state stays equal to a new one.
    GuildsState idle;
    idle.apply(SourceEvent::MicrophoneFailed{MicrophoneError::DeviceFailed});
    EXPECT_EQ(idle, GuildsState{});

    GuildsState joined{Snapshot{}, JoinedRoom{ServerId("s1"), RoomId("r1"), true, true, true}};
    joined.apply(SourceEvent::MicrophoneFailed{MicrophoneError::NotAllowed});
    EXPECT_EQ(joined.room, (JoinedRoom{ServerId("s1"), RoomId("r1"), false, true, true}));

    const SourceEvent ignored[] = {SourceEvent::Speaking{PersonId("a")}, SourceEvent::Reconnecting{true},
                                   SourceEvent::VoiceWhileMuted{}, SourceEvent::SessionEnded{},
                                   SourceEvent::VersionUnsupported{}};
    for (const auto& event : ignored) {
        // A new copy for each event, so that a failure points to the one event that altered the
        // state.
        GuildsState copy = joined;
        copy.apply(event);
        EXPECT_EQ(copy, joined) << event.tag();
    }

    joined.apply(SourceEvent::RoomEnded{"ended"});
    EXPECT_FALSE(joined.room);
    // A second end finds no room and leaves it unset.
    joined.apply(SourceEvent::RoomEnded{""});
    EXPECT_FALSE(joined.room);
}

TEST(GuildsStateTest, SetMyLiveMarksTheUsersMemberInAnyServerWithTheId) {
    // Only the second server with the id s1 lists r1. set_my_live goes on past the first one,
    // unlike find_joined, which stops there.
    auto first = server_with_rooms("s1", {"r2"});
    auto second = server_with_rooms("s1", {"r1"});
    second.rooms[0].people = {{PersonId("ana"), true, false}, {PersonId("voce"), true, false}};
    GuildsState guilds{snapshot_with({first, second}), kJoined};
    guilds.set_my_live(true);
    EXPECT_EQ(guilds.snapshot.servers[1].rooms[0].people,
              (std::vector<RoomMember>{{PersonId("ana"), true, false}, {PersonId("voce"), true, true}}));

    GuildsState nobody = guilds;
    // Without me there is no member to look for. The stored live flag is true at this point, so
    // passing false would show as a difference if an entry were altered.
    nobody.snapshot.me.reset();
    const GuildsState before = nobody;
    nobody.set_my_live(false);
    EXPECT_EQ(nobody, before);
}

TEST(RoomSignalsStateTest, ApplyReportsOnlyRealChanges) {
    RoomSignalsState room_signals;
    // Nothing is set yet, so the end of a room has nothing to reset and reports no change.
    EXPECT_FALSE(room_signals.apply(SourceEvent::RoomEnded{""}));
    EXPECT_TRUE(room_signals.apply(SourceEvent::Reconnecting{true}));
    EXPECT_FALSE(room_signals.apply(SourceEvent::Reconnecting{true}));
    EXPECT_TRUE(room_signals.apply(SourceEvent::Speaking{PersonId("ana")}));
    // Built from a separate string to show that people are compared by the text of their id, not
    // by where it is stored.
    EXPECT_FALSE(room_signals.apply(SourceEvent::Speaking{PersonId(std::string("ana"))}));
    EXPECT_TRUE(room_signals.apply(SourceEvent::Speaking{PersonId("bia")}));
    EXPECT_TRUE(room_signals.apply(SourceEvent::VoiceWhileMuted{}));
    // Taken while signals are set, so that an event clearing them would be noticed as well.
    const RoomSignalsState before = room_signals;
    for (const SourceEvent& event :
         {SourceEvent(SourceEvent::MicrophoneFailed{}), SourceEvent(SourceEvent::Snapshot{}),
          SourceEvent(SourceEvent::SessionEnded{}), SourceEvent(SourceEvent::VersionUnsupported{})}) {
        EXPECT_FALSE(room_signals.apply(event));
    }
    EXPECT_EQ(room_signals, before);
    EXPECT_TRUE(room_signals.apply(SourceEvent::RoomEnded{"x"}));
    // The end of a room resets the reconnecting, speaking and muted-voice signals together, back
    // to a default state.
    EXPECT_EQ(room_signals, RoomSignalsState{});
}

TEST(GuildsEntityTest, GuildsNotifiesEveryChangeAndRoomSignalsOnlyRealOnes) {
    Guilds guilds;
    RoomSignals room_signals;
    int guilds_notified = 0;
    int signals_notified = 0;
    auto a = framework::observe(guilds, [&] { ++guilds_notified; });
    auto b = framework::observe(room_signals, [&] { ++signals_notified; });

    // GuildsState ignores Speaking, yet applying it still notifies: Guilds reports each call
    // without checking for a difference.
    framework::update([&] { guilds.apply(SourceEvent::Speaking{}); });
    EXPECT_EQ(guilds_notified, 1);
    framework::update([&] { guilds.set_room(kJoined); });
    EXPECT_EQ(guilds.room(), kJoined);
    EXPECT_EQ(guilds_notified, 2);

    // Not reconnecting is the default, so neither this event nor setting an empty state is a
    // change, and the counter stays at 0.
    framework::update([&] { EXPECT_FALSE(room_signals.apply(SourceEvent::Reconnecting{false})); });
    framework::update([&] { room_signals.set({}); });
    EXPECT_EQ(signals_notified, 0);
    framework::update([&] { EXPECT_TRUE(room_signals.apply(SourceEvent::Reconnecting{true})); });
    EXPECT_TRUE(room_signals.reconnecting());
    framework::update([&] { room_signals.set({}); });
    // One notification for the start of reconnecting and one for the reset to the default state.
    EXPECT_EQ(signals_notified, 2);
}

}  // namespace
}  // namespace core_guilds
