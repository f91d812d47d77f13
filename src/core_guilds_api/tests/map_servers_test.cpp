// Servers as the API reads them, turned into the guild model.
#include "core_guilds_api/map_servers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_guilds_api/own_person.h"

namespace core_guilds_api {
namespace {

using core_guilds::Channel;
using core_guilds::PersonId;
using core_guilds::Room;
using core_guilds::RoomId;
using core_guilds::RoomMember;
using core_guilds::Server;
using core_guilds::ServerId;
using core_guilds::Snapshot;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

GuildChannel voice_channel(std::string id, std::int64_t position = 0, bool is_default = false) {
    // The id is copied, not moved, because the name is built from it after it has been stored;
    // designated initializers run in their written order.
    return {.id = id,
            .kind = "VOICE",
            .name = "room " + id,
            .position = position,
            .is_default_voice = is_default};
}

// The kind is open, so the same helper makes channels that are neither text nor voice and must be
// left out.
GuildChannel text_channel(std::string id, std::string kind = "TEXT") {
    return {.id = id, .kind = std::move(kind), .name = "#" + id};
}

// The mapped detail carries a directory built with "Viewer". Tests that pass another account name
// to build_snapshot() can thus tell which of the two names the own person gets.
ServerReadRecord record(const Guild& guild, VoiceStates voice = {}) {
    return {.guild = map_guild(guild, "Viewer"), .voice_states = std::move(voice)};
}

// The directory is a temporary that lives until the return expression is done. That is enough
// here, as map_server() hands back a Server by value.
Server map(const Guild& guild, const VoiceStates& voice = {}) {
    return map_server(guild, voice, *GuildDirectory::build(guild, "Viewer"));
}

std::vector<std::string> room_ids(const Server& server) {
    std::vector<std::string> ids;
    for (const Room& room : server.rooms) ids.push_back(room.id.text());
    return ids;
}

// The two flags are easily swapped: the microphone comes first, then whether the member is live.
RoomMember member(std::string_view person, bool microphone, bool live) {
    return {PersonId(person), microphone, live};
}

TEST(ServerInitialsTest, FirstLettersOfTwoWordsOrTwoOfOneUpperCased) {
    // White space splits words, Unicode's included, and just letters and digits count. Two words
    // give the first letter of each, one word its first two, so "r-p-g" is a single word and gives
    // "RP". In "a - b" the second word is the dash, which gives nothing, and the third is not used
    // in its place. Upper-casing may lengthen the result: the sharp s becomes "SS", followed by
    // "C" from the second letter.
    const struct {
        const char* label;
        std::string_view name;
        std::string_view expected;
    } cases[] = {
        {"two words", "Book Club", "BC"},
        {"extra blanks before, between and after", "  Book \t  Club  ", "BC"},
        {"three words: the first two", "book club night", "BC"},
        {"one word of three letters", "rpg", "RP"},
        {"one letter", "x", "X"},
        {"a sign before the word is passed over", "#rpg", "RP"},
        {"signs inside a word are passed over", "r-p-g", "RP"},
        {"a second word without letter or digit", "a - b", "A"},
        {"a first word without letter or digit", "-- club", "C"},
        {"digits count", "42 club", "4C"},
        {"empty", "", ""},
        {"blanks only, Unicode ones too", " \xE3\x80\x80\t", ""},
        {"signs only", "#!?", ""},
        {"Unicode white space splits words", "book\u2003club", "BC"},
        {"accented letters upper-cased", "\u00E9quipe \u00E7a", "\u00C9\u00C7"},
        {"full mapping: one letter becomes two", "\u00DFchen", "SSC"},
        {"a letter past the BMP", "\U00010428x", "\U00010400X"},
    };
    for (const auto& c : cases) EXPECT_EQ(server_initials(c.name), c.expected) << c.label;
}

TEST(MapServerTest, RoomsDefaultFirstThenByPositionKeepingTheApiOrderOfTies) {
    // Position 5 would put vd last, but the default room goes ahead of all others. The rest is
    // sorted by position, a negative one first, and v1a stays before v1b because both have 1. That
    // asks for a stable sort. The text channel must not turn up among the rooms.
    const Guild guild{
        .id = "g1",
        .name = "Book Club",
        .channels = {voice_channel("v2", 2), voice_channel("vd", 5, true), text_channel("t1"),
                     voice_channel("v1a", 1), voice_channel("v1b", 1), voice_channel("vneg", -7)}};
    EXPECT_THAT(room_ids(map(guild)), ElementsAre("vd", "vneg", "v1a", "v1b", "v2"));
}

TEST(MapServerTest, ChannelKindsAreExactAndTextChannelsKeepTheApiOrder) {
    // Seven channels, of which two are exactly "TEXT". Another case, a leading blank, an empty
    // kind or an unknown one makes a channel vanish; it becomes neither a text channel nor a room.
    const Guild guild{.id = "g1",
                      .name = "Book Club",
                      .channels = {text_channel("b"), text_channel("lower", "text"), text_channel("a"),
                                   text_channel("cased", "Voice"), text_channel("odd", "STAGE"),
                                   text_channel("blank", ""), text_channel("padded", " TEXT")}};
    const Server server = map(guild);
    ASSERT_THAT(server.channels, SizeIs(2));
    // "b" before "a": text channels aren't sorted, by name or otherwise.
    EXPECT_EQ(server.channels[0].id.text(), "b");
    EXPECT_EQ(server.channels[0].name, "#b");
    EXPECT_EQ(server.channels[1].id.text(), "a");
    EXPECT_THAT(server.rooms, IsEmpty());
    EXPECT_EQ(server.id.text(), "g1");
    EXPECT_EQ(server.name, "Book Club");
    EXPECT_EQ(server.initials, "BC");
    EXPECT_FALSE(server.mascot_text.has_value());
}

TEST(MapServerTest, ChannelTopicAndCountsClampedTo32Bits) {
    // The API's counts are signed 64-bit numbers, the model's unsigned 32-bit ones. Below zero
    // gives 0 and above gives 4,294,967,295; a plain cast would turn 4,294,967,296 into 0 and so
    // hide the mentions.
    const struct {
        // The model has no absent topic: an absent one and an empty one both end up as empty text.
        std::optional<std::string> topic;
        std::int64_t unread;
        std::int64_t mentions;
        std::string expected_topic;
        std::uint32_t expected_unread;
        std::uint32_t expected_mentions;
    } cases[] = {
        {"Books", 3, 1, "Books", 3, 1},
        {std::nullopt, -3, 0, "", 0, 0},
        {"", 5'000'000'000, -1, "", 4'294'967'295U, 0},
        {"t", 4'294'967'295, 4'294'967'296, "t", 4'294'967'295U, 4'294'967'295U},
        {"t", INT64_MIN, INT64_MAX, "t", 0, 4'294'967'295U},
    };
    for (const auto& c : cases) {
        GuildChannel channel = text_channel("t1");
        channel.topic = c.topic;
        channel.unread_count = c.unread;
        channel.mention_count = c.mentions;
        const Server server = map(Guild{.id = "g1", .channels = {channel}});
        ASSERT_THAT(server.channels, SizeIs(1));
        // Compared as a whole channel, so a field that was wrongly filled in shows up as well.
        Channel expected("t1", c.expected_topic);
        expected.name = "#t1";
        expected.unread = c.expected_unread;
        expected.mentions = c.expected_mentions;
        EXPECT_EQ(server.channels[0], expected) << c.unread << " " << c.mentions;
    }
}

TEST(MapServerTest, MembersInOrderWithTheOwnMemberAsOwnAndEachIdOnce) {
    // m1 is listed twice and keeps its first place; m2 is the signed-in person's member and is
    // entered under the own id instead of its own.
    const Guild guild{
        .id = "g1",
        .current_member_id = "m2",
        .members = {
            {.id = "m1", .username = "a"}, {.id = "m2", .username = "me"}, {.id = "m1", .username = "a"}}};
    EXPECT_THAT(map(guild).members, ElementsAre(PersonId("m1"), OWN_PERSON_ID));
}

TEST(MapServerTest, VoiceOccupancyFromTheVoiceStates) {
    const Guild guild{.id = "g1", .current_member_id = "m-me", .channels = {voice_channel("r9")}};
    // The counts of 99 contradict the list on purpose: when members are listed, they alone decide
    // who is in the room.
    const auto listed = [](std::vector<VoiceMember> members) {
        return VoiceChannel{
            .channel_id = "r9", .participant_count = 99, .live_count = 99, .members = std::move(members)};
    };
    // The member list is left out, which is different from an empty one. With an empty list the
    // room is empty; without a list, the counts are turned into placeholders.
    const auto counted = [](std::int64_t participants, std::int64_t live) {
        return VoiceChannel{.channel_id = "r9", .participant_count = participants, .live_count = live};
    };
    // Placeholders get ids made of "~", the room's id and a running number, and the live ones come
    // first: 3 participants with 1 live give ~r9-0 live, then ~r9-1 and ~r9-2 not. A live count
    // above the participants marks everybody and adds nobody, and negative counts act like 0.
    // Listed members get the microphone flag as true, since these states don't say otherwise.
    const struct {
        const char* label;
        VoiceStates voice;
        std::vector<RoomMember> expected;
    } cases[] = {
        {"listed members, the own one as own, strangers kept, nothing deduplicated",
         {.available = true,
          .channels = {listed({{.member_id = "m1", .is_live = true},
                               {.member_id = "m-me"},
                               {.member_id = "stranger"},
                               {.member_id = "m1"}})}},
         {member("m1", true, true), member("own", true, false), member("stranger", true, false),
          member("m1", true, false)}},
        {"an empty member list is an empty room, not placeholders",
         {.available = true, .channels = {listed({})}},
         {}},
        {"not available leaves the room empty even with members listed",
         {.available = false, .channels = {listed({{.member_id = "m1"}})}},
         {}},
        {"no voice channel of that id",
         {.available = true, .channels = {VoiceChannel{.channel_id = "other", .participant_count = 2}}},
         {}},
        {"the first voice channel of that id wins",
         {.available = true, .channels = {listed({{.member_id = "m1"}}), listed({{.member_id = "m2"}})}},
         {member("m1", true, false)}},
        {"placeholders for counted participants, the first live ones",
         {.available = true, .channels = {counted(3, 1)}},
         {member("~r9-0", true, true), member("~r9-1", true, false), member("~r9-2", true, false)}},
        {"more live than participants",
         {.available = true, .channels = {counted(2, 5)}},
         {member("~r9-0", true, true), member("~r9-1", true, true)}},
        {"negative live count",
         {.available = true, .channels = {counted(1, -1)}},
         {member("~r9-0", true, false)}},
        {"no participants", {.available = true, .channels = {counted(0, 0)}}, {}},
        {"a negative participant count", {.available = true, .channels = {counted(-4, 2)}}, {}},
    };
    for (const auto& c : cases) {
        const Server server = map(guild, c.voice);
        // The room itself is there in each case; the voice states decide about its people alone.
        ASSERT_THAT(server.rooms, SizeIs(1)) << c.label;
        EXPECT_EQ(server.rooms[0].id.text(), "r9");
        EXPECT_EQ(server.rooms[0].name, "room r9");
        EXPECT_EQ(server.rooms[0].people, c.expected) << c.label;
    }
}

TEST(MapServerTest, PlaceholdersAreCappedPerRoom) {
    const Guild guild{.id = "g1", .channels = {voice_channel("r1"), voice_channel("r2")}};
    // One past the cap, a count too large for 32 bits, and the largest there is. Without the cap
    // the last two would ask for more entries than memory can hold.
    for (const std::int64_t count : {std::int64_t{10'001}, std::int64_t{5'000'000'000}, INT64_MAX}) {
        const VoiceStates voice{
            .available = true,
            .channels = {{.channel_id = "r1", .participant_count = count, .live_count = count},
                         {.channel_id = "r2", .participant_count = 10'000}}};
        const Server server = map(guild, voice);
        ASSERT_THAT(server.rooms, SizeIs(2));
        ASSERT_THAT(server.rooms[0].people, SizeIs(kMaxPlaceholdersPerRoom)) << count;
        // Numbering starts at 0, so the last of 10,000 is 9999. It is live because the live count
        // is as large as the participant count and is capped along with it.
        EXPECT_EQ(server.rooms[0].people.back(), member("~r1-9999", true, true));
        EXPECT_THAT(server.rooms[1].people, SizeIs(kMaxPlaceholdersPerRoom)) << "each room has its own cap";
    }
    // Spelled out as a number because the id ~r1-9999 above depends on it.
    EXPECT_EQ(kMaxPlaceholdersPerRoom, 10'000U);
}

TEST(MapServerTest, PlaceholderPeopleAreNotPeopleOfTheSnapshot) {
    const Guild guild{.id = "g1", .channels = {voice_channel("r9")}};
    const VoiceStates voice{.available = true, .channels = {{.channel_id = "r9", .participant_count = 2}}};
    // The two placeholders stay in the room, while the list of people holds just the own person.
    // Code that looks up a room member among the snapshot's people therefore has to cope with
    // finding none.
    const Snapshot snapshot = build_snapshot("Viewer", {record(guild, voice)});
    ASSERT_THAT(snapshot.people, SizeIs(1));
    EXPECT_THAT(snapshot.servers.at(0).rooms.at(0).people, SizeIs(2));
}

TEST(BuildSnapshotTest, OwnFirstThenEachMemberOnceNamedByTheFirstServerRead) {
    // m1 appears twice here and again in the second server, each time under another name; the
    // first record read, " Ana " without its blanks, must win.
    const Guild first{.id = "g1",
                      .name = "Book Club",
                      .current_member_id = "m-me",
                      .members = {{.id = "m-me", .name = "Server Nick", .username = "me"},
                                  {.id = "m1", .name = "  Ana ", .username = "ana"},
                                  {.id = "m2", .name = " ", .username = "bia"},
                                  {.id = "m1", .name = "Ana Again", .username = "ana"}}};
    // The own member id holds for one server only. Here it is m-me2, so m-me, who is the signed-in
    // person in the first server, is an ordinary member and gets an entry of their own.
    const Guild second{.id = "g2",
                       .name = "Games",
                       .current_member_id = "m-me2",
                       .members = {{.id = "m1", .name = "Other Name", .username = "ana"},
                                   {.id = "m-me2", .username = "me2"},
                                   {.id = "m-me", .name = "Not me here", .username = "x"},
                                   {.id = "m3", .name = "Caio Lima", .username = "caio"}}};
    const Snapshot snapshot = build_snapshot("Account Name", {record(first), record(second)});

    // The own person comes first with the account's name, not with "Server Nick". The others
    // follow in the order in which they are first met: m1 and m2 from the first server, then m-me
    // and m3 from the second.
    EXPECT_EQ(snapshot.people, (std::vector<core_guilds::Person>{{"own", "Account Name"},
                                                                 {"m1", "Ana"},
                                                                 {"m2", "bia"},
                                                                 {"m-me", "Not me here"},
                                                                 {"m3", "Caio Lima"}}));
    EXPECT_EQ(snapshot.people[4].first_name, "Caio");
    ASSERT_THAT(snapshot.servers, SizeIs(2));
    EXPECT_EQ(snapshot.servers[0].id.text(), "g1");
    EXPECT_THAT(snapshot.servers[0].members, ElementsAre(OWN_PERSON_ID, PersonId("m1"), PersonId("m2")));
    EXPECT_EQ(snapshot.servers[1].id.text(), "g2");
    // The own person stands at the place of m-me2 in the server's list; going first applies to the
    // snapshot's people, not to a server's members.
    EXPECT_THAT(snapshot.servers[1].members,
                ElementsAre(PersonId("m1"), OWN_PERSON_ID, PersonId("m-me"), PersonId("m3")));
    EXPECT_EQ(snapshot.me, OWN_PERSON_ID);
}

TEST(BuildSnapshotTest, NoServersGivesOnlyTheOwnPerson) {
    // The own person doesn't come from a server's member list, so they exist even when there is no
    // server.
    const Snapshot snapshot = build_snapshot("Ana Souza", {});
    EXPECT_EQ(snapshot.people, (std::vector<core_guilds::Person>{{"own", "Ana Souza"}}));
    EXPECT_THAT(snapshot.servers, IsEmpty());
    EXPECT_EQ(snapshot.me, OWN_PERSON_ID);
}

TEST(BuildSnapshotTest, ServersWithTheSameIdAreAllKept) {
    // Servers aren't merged by id, unlike the map from collect_guilds(), which can hold one entry
    // per id.
    const Snapshot snapshot = build_snapshot(
        "Me", {record(Guild{.id = "g1", .name = "A"}), record(Guild{.id = "g1", .name = "B"})});
    ASSERT_THAT(snapshot.servers, SizeIs(2));
    EXPECT_EQ(snapshot.servers[0].name, "A");
    EXPECT_EQ(snapshot.servers[1].name, "B");
}

TEST(RoomPeopleTest, MemberIdentitiesBecomePeopleOnceWithTheirFlagsCombined) {
    // The directory has no members, so every participant apart from the own one is unknown to it;
    // they must be kept all the same.
    const auto directory = GuildDirectory::build(Guild{.id = "g1", .current_member_id = "m-me"}, "Me");
    // The prefix "member-" comes off first, then one "-desktop" at the end. "member-desktop"
    // leaves "desktop", which lacks the dash and so is an id itself; "member--desktop" leaves
    // nothing and is dropped. Identities of one member are joined at the first one's place, and a
    // flag is set if any of them has it: live from one and microphone from the other give both.
    const struct {
        const char* label;
        std::vector<VoiceParticipant> participants;
        std::vector<RoomMember> expected;
    } cases[] = {
        {"desktop and plain identity of one member",
         {{"member-7f-desktop", false, true}, {"member-7f", true, false}},
         {member("7f", true, true)}},
        {"a repeat keeps the first position",
         {{"member-a", false, false}, {"member-b", true, false}, {"member-a-desktop", false, true}},
         {member("a", false, true), member("b", true, false)}},
        {"the prefix alone, the prefix and the suffix, and other forms stand for nobody",
         {{"member-", true, true},
          {"member--desktop", true, true},
          {"Member-1", true, true},
          {"user-1", true, true},
          {"membe", true, true},
          {"", true, true}},
         {}},
        {"the own member id is own", {{"member-m-me-desktop", true, false}}, {member("own", true, false)}},
        {"a member id unknown to the server is kept",
         {{"member-zz", false, false}},
         {member("zz", false, false)}},
        {"only one desktop suffix comes off",
         {{"member-x-desktop-desktop", false, false}},
         {member("x-desktop", false, false)}},
        {"the suffix is the whole id only after the prefix",
         {{"member-desktop", false, false}},
         {member("desktop", false, false)}},
        {"no participants", {}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(room_people_from_participants(c.participants, *directory), c.expected) << c.label;
    }
}

// The second room stays empty, so an edit that reaches the wrong room can be seen.
Snapshot snapshot_with_room(std::vector<RoomMember> people) {
    Snapshot snapshot;
    Server server("g1", "Book Club", "BC");
    server.rooms.emplace_back("r1", "Lounge");
    server.rooms.emplace_back("r2", "Games");
    server.rooms[0].people = std::move(people);
    snapshot.servers.push_back(std::move(server));
    return snapshot;
}

TEST(RoomEditsTest, SetRoomPeopleAnswersWhetherThePeopleDifferedAndInstallsThemAnyway) {
    const std::vector<RoomMember> before{member("own", true, false), member("m1", true, true)};
    // Two separate questions: changed is what the function answers, installed whether the room
    // holds the new list afterwards. An equal list is installed but answers false. Order counts as
    // a difference, so the same two people swapped answer true. An unknown server or room answers
    // false and leaves everything as it was.
    const struct {
        const char* label;
        std::string server;
        std::string room;
        std::vector<RoomMember> people;
        bool changed;
        bool installed;
    } cases[] = {
        {"equal list", "g1", "r1", before, false, true},
        {"shorter list", "g1", "r1", {member("own", true, false)}, true, true},
        {"another person", "g1", "r1", {member("own", true, false), member("m2", true, true)}, true, true},
        {"a microphone flag",
         "g1",
         "r1",
         {member("own", false, false), member("m1", true, true)},
         true,
         true},
        {"a live flag", "g1", "r1", {member("own", true, false), member("m1", true, false)}, true, true},
        {"the same people in another order", "g1", "r1", {before[1], before[0]}, true, true},
        {"an unknown server", "g2", "r1", {}, false, false},
        {"an unknown room", "g1", "r3", {}, false, false},
    };
    for (const auto& c : cases) {
        Snapshot snapshot = snapshot_with_room(before);
        // The expected result is a copy edited by hand. Comparing whole snapshots also shows a
        // change made in some other place.
        Snapshot expected = snapshot;
        if (c.installed) expected.servers[0].rooms[0].people = c.people;
        EXPECT_EQ(set_room_people(snapshot, ServerId(c.server), RoomId(c.room), c.people), c.changed)
            << c.label;
        EXPECT_EQ(snapshot, expected) << c.label;
    }
}

TEST(RoomEditsTest, SetRoomPeopleUsesTheFirstServerOfThatIdHoldingTheRoom) {
    Snapshot snapshot;
    // Three servers share the id g1. The first has no room r1, so stopping at the first server
    // with a matching id would miss the room.
    snapshot.servers.emplace_back("g1", "No rooms", "NR");
    snapshot.servers.emplace_back("g1", "Twin", "T");
    snapshot.servers[1].rooms.emplace_back("r1", "Lounge");
    // Adds a copy of an element of the same vector; push_back() allows that even when it has to
    // move the storage.
    snapshot.servers.push_back(snapshot.servers[1]);
    EXPECT_TRUE(set_room_people(snapshot, ServerId("g1"), RoomId("r1"), {member("m1", true, false)}));
    // The search ends at the first hit: the second server gets the people, its twin behind it
    // stays empty.
    EXPECT_THAT(snapshot.servers[1].rooms[0].people, ElementsAre(member("m1", true, false)));
    EXPECT_THAT(snapshot.servers[2].rooms[0].people, IsEmpty());
}

TEST(RoomEditsTest, RemoveMeFromRoomAnswersWhetherSomeoneWasRemoved) {
    // Entries are matched by the own id, whatever their flags are, and all of them go in one call.
    // The answer is true if at least one was removed, so a caller can tell from false that nothing
    // has to be redrawn.
    const struct {
        const char* label;
        std::vector<RoomMember> people;
        std::string room;
        bool changed;
        std::vector<RoomMember> after;
    } cases[] = {
        {"every own entry goes, the others keep their order",
         {member("m1", true, false), member("own", true, false), member("m2", false, false),
          member("own", false, true)},
         "r1",
         true,
         {member("m1", true, false), member("m2", false, false)}},
        {"nobody to remove", {member("m1", true, false)}, "r1", false, {member("m1", true, false)}},
        {"an empty room", {}, "r1", false, {}},
        {"an unknown room changes nothing",
         {member("own", true, false)},
         "r9",
         false,
         {member("own", true, false)}},
    };
    for (const auto& c : cases) {
        Snapshot snapshot = snapshot_with_room(c.people);
        EXPECT_EQ(remove_me_from_room(snapshot, ServerId("g1"), RoomId(c.room)), c.changed) << c.label;
        // Read from r1 even in the case that names r9: an unknown room must not lead to a removal
        // in another one.
        EXPECT_EQ(snapshot.servers[0].rooms[0].people, c.after) << c.label;
    }
    // The own person is in the room, but under g1. A search that ignored the server's id would
    // find and remove them.
    Snapshot snapshot = snapshot_with_room({member("own", true, false)});
    EXPECT_FALSE(remove_me_from_room(snapshot, ServerId("g2"), RoomId("r1")));
    EXPECT_THAT(snapshot.servers[0].rooms[0].people, SizeIs(1));
}

TEST(CollectGuildsTest, EachServerIdToItsMappedDetailTheLaterRecordWinning) {
    // g1 comes twice, with g2 in between. The member id tells the records apart: "c" must have
    // replaced "a", and g2 must be untouched.
    const auto guilds = collect_guilds({record(Guild{.id = "g1", .current_member_id = "a"}),
                                        record(Guild{.id = "g2", .current_member_id = "b"}),
                                        record(Guild{.id = "g1", .current_member_id = "c"})});
    // Checked first because at() throws for an id that isn't in the map.
    ASSERT_EQ(guilds.size(), 2U);
    EXPECT_EQ(guilds.at("g1")->directory->current_member_id(), "c");
    EXPECT_EQ(guilds.at("g2")->directory->current_member_id(), "b");
    EXPECT_THAT(collect_guilds({}), IsEmpty());
}

}  // namespace
}  // namespace core_guilds_api
