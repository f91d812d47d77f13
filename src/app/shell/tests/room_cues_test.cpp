/*
 * Checks two decisions of the shell: which cues follow from a change in a room, and when stage
 * mode is wanted. hear_room takes the memory of the last look and the room as it is now, and
 * returns the cues together with the memory for the next look, or nothing at all. The tests
 * therefore make a memory with a first look and pass it back with other people in the room.
 */
#include "app/shell/room_cues.h"
#include "app/shell/stage_mode.h"

#include <gtest/gtest.h>

#include "app/shell/tests/room_people.h"

namespace app::shell {
namespace {

using core_guilds::PersonId;
using core_guilds::RoomMember;
using sound_pack::Side;
using testing::in;
using testing::people_and_me;

// The id is fixed to r1, the room kJoined names, so looks made with both concern the same room.
core_guilds::Room room_of(std::vector<RoomMember> people) {
    core_guilds::Room room("r1", "Room");
    room.people = std::move(people);
    return room;
}

const core_guilds::JoinedRoom kJoined{core_guilds::ServerId("s1"), core_guilds::RoomId("r1")};

// Ana stands left, Bia right, anyone else in the centre.
Side side_now(const PersonId& person) {
    if (person == PersonId("ana")) return Side::Left;
    if (person == PersonId("bia")) return Side::Right;
    return Side::Centre;
}

// The memory a first look leaves, as no earlier one is passed in. It is empty when hear_room
// returns nothing, as for a list without "me".
std::optional<RoomMemory> memory_after(std::vector<RoomMember> people) {
    auto hearing = hear_room(std::nullopt, people_and_me(), kJoined, room_of(std::move(people)), side_now);
    return hearing ? std::optional(hearing->memory) : std::nullopt;
}

TEST(RoomCuesTest, ChangesSinceTheLastLookBecomeCuesInOrder) {
    struct Case {
        const char* what;
        std::vector<RoomMember> before, now;
        // A cue is written as sound, side, reaction and name. Departures and stream ends have an
        // empty reaction.
        std::vector<RoomCue> cues;
    };
    const Case cases[] = {
        {"nothing changed", {in("me"), in("ana")}, {in("me"), in("ana")}, {}},
        {"an arrival, with the first name",
         {in("me")},
         {in("me"), in("bia")},
         {{"alguem-entrou", Side::Right, "entrou", "Bia"}}},
        {"someone the snapshot does not know is named by id",
         {in("me")},
         {in("me"), in("zeca")},
         {{"alguem-entrou", Side::Centre, "entrou", "zeca"}}},
        {"a stream starts and stops",
         {in("me"), in("ana"), in("bia", true)},
         {in("me"), in("ana", true), in("bia")},
         {{"ao-vivo", Side::Left, "ao-vivo-outro", "Ana"}, {"ao-vivo-fim", Side::Right, "", "Bia"}}},
        {"departures before arrivals",
         {in("me"), in("ana")},
         {in("me"), in("bia")},
         {{"alguem-saiu", Side::Left, "", "Ana"}, {"alguem-entrou", Side::Right, "entrou", "Bia"}}},
        {"the user's own stream is no cue", {in("me")}, {in("me", true)}, {}},
    };
    for (const Case& c : cases) {
        const auto before = memory_after(c.before);
        ASSERT_TRUE(before) << c.what;
        const auto hearing = hear_room(before, people_and_me(), kJoined, room_of(c.now), side_now);
        ASSERT_TRUE(hearing) << c.what;
        EXPECT_EQ(hearing->cues, c.cues) << c.what;
        // The new memory equals that of a first look at the same people: it depends on the room as
        // it is now, not on what came before.
        EXPECT_EQ(hearing->memory, memory_after(c.now)) << c.what;
    }
}

TEST(RoomCuesTest, ADepartureSoundsWhereTheTileStoodAndOtherLooksAreSilent) {
    auto before = memory_after({in("me"), in("ana")});
    ASSERT_TRUE(before);
    // side_now still puts Ana on the left, so a cue on the right can come from the memory alone.
    before->sides[PersonId("ana")] = Side::Right;  // measured there before the stage moved her
    const auto left = hear_room(before, people_and_me(), kJoined, room_of({in("me")}), side_now);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->cues, (std::vector<RoomCue>{{"alguem-saiu", Side::Right, "", "Ana"}}));

    // Another room, or the first look, has nothing to compare with.
    const core_guilds::JoinedRoom other{core_guilds::ServerId("s1"), core_guilds::RoomId("r2")};
    // room_of still builds r1, so the r2 expected in the memory comes from the joined room passed
    // in. Compared with the old memory, Ana would have left and Bia arrived.
    const auto moved = hear_room(before, people_and_me(), other, room_of({in("me"), in("bia")}), side_now);
    ASSERT_TRUE(moved);
    EXPECT_TRUE(moved->cues.empty());
    EXPECT_EQ(moved->memory.room, core_guilds::RoomId("r2"));

    // Not yet among the room's people, or signed out: nothing is heard and nothing remembered.
    EXPECT_FALSE(hear_room(before, people_and_me(), kJoined, room_of({in("ana")}), side_now));
    auto signed_out = people_and_me();
    // The room still lists "me"; it is the missing user in the snapshot that leaves nothing to
    // hear.
    signed_out.me.reset();
    EXPECT_FALSE(hear_room(before, signed_out, kJoined, room_of({in("me")}), side_now));
}

TEST(StageModeTest, OnlyARoomInTheCentreWithSomeoneLive) {
    // The two rooms differ in Ana's live flag alone.
    const auto live = room_of({in("me"), in("ana", true)});
    const auto quiet = room_of({in("me"), in("ana")});
    EXPECT_TRUE(wants_stage_mode(&live, CenterView::Room));
    EXPECT_FALSE(wants_stage_mode(&live, CenterView::Messages));
    EXPECT_FALSE(wants_stage_mode(&quiet, CenterView::Room));
    // A null room is allowed and means no stage mode.
    EXPECT_FALSE(wants_stage_mode(nullptr, CenterView::Room));
}

}  // namespace
}  // namespace app::shell
