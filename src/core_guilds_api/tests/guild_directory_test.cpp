// How a server's members are named, and who the signed-in person is there.
#include "core_guilds_api/guild_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core_guilds_api/map_servers.h"
#include "core_guilds_api/own_person.h"

namespace core_guilds_api {
namespace {

using core_guilds::PersonId;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Three choices in order: the name with its outer blanks cut, the username exactly as given, then
// no name at all. A choice falls through when nothing visible is left of it, so a lone zero-width
// space or Hangul filler counts as blank, while the same zero-width space between two letters is
// kept.
TEST(GuildDirectoryTest, DisplayNameIsTheTrimmedNameElseTheUsernameElseNone) {
    const struct {
        const char* label;
        // An absent name and an empty one are separate inputs with the same result: both fall back
        // to the username.
        std::optional<std::string> name;
        std::string username;
        std::optional<std::string> expected;
    } cases[] = {
        {"name", "Ana Souza", "ana", "Ana Souza"},
        {"blanks around a word", " \t Ana\xE2\x80\x83", "ana", "Ana"},
        {"absent name", std::nullopt, "ana", "ana"},
        {"empty name", "", "ana", "ana"},
        {"name of blanks, no-break space among them", " \xC2\xA0 ", "ana", "ana"},
        {"the username is not trimmed", std::nullopt, " ana ", " ana "},
        {"blanks inside stay", "Ana  Maria", "am", "Ana  Maria"},
        {"a zero-width space alone", "\xE2\x80\x8B", "ana", "ana"},
        {"zero-width joiner, word joiner and byte order mark", "\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF", "ana",
         "ana"},
        {"a Hangul filler between blanks", " \xE3\x85\xA4 ", "ana", "ana"},
        {"a zero-width space inside a word stays", "A\xE2\x80\x8Bna", "ana", "A\xE2\x80\x8Bna"},
        {"neither name nor username", std::nullopt, "", std::nullopt},
        {"a blank name and an invisible username", "  ", "\xE2\x80\x8B", std::nullopt},
    };
    // The label goes into the failure text because several inputs differ by characters that don't
    // show when printed.
    for (const auto& c : cases) EXPECT_EQ(member_display_name(c.name, c.username), c.expected) << c.label;
}

TEST(GuildDirectoryTest, BuildNamesEveryMemberAndLeadsBothNamesToTheIds) {
    // The names collide on purpose: " Ana " of m1 becomes "Ana" and so meets m3, and m4 is called
    // "ana", which is also the username of m1. Both names must end up with several owners.
    const Guild guild{
        .id = "g1",
        .name = "Book Club",
        .current_member_id = "m-me",
        .members = {{.id = "m-me", .name = "Server Nick", .username = "me"},
                    {.id = "m1", .name = " Ana ", .username = "ana"},
                    {.id = "m2", .name = std::nullopt, .username = "bia"},
                    {.id = "m3", .name = "Ana", .username = "ana2"},
                    {.id = "m4", .name = "ana", .username = "ana"}},
    };
    // The account's name is passed in beside the guild and kept apart as viewer_name(); the own
    // member's record still says "Server Nick", and name_of() must answer with that.
    const auto directory = GuildDirectory::build(guild, "Account Name");

    EXPECT_EQ(directory->current_member_id(), "m-me");
    EXPECT_EQ(directory->viewer_name(), "Account Name");
    const std::pair<const char*, const char*> names[] = {
        {"m-me", "Server Nick"}, {"m1", "Ana"}, {"m2", "bia"}, {"m3", "Ana"}, {"m4", "ana"}};
    for (const auto& [id, name] : names) {
        // A null pointer means no name, so this has to stop the test before the next line
        // dereferences it.
        ASSERT_NE(directory->name_of(id), nullptr) << id;
        EXPECT_EQ(*directory->name_of(id), name) << id;
    }
    // An id that isn't in the guild gives null, not an empty string.
    EXPECT_EQ(directory->name_of("m9"), nullptr);
    // The own member is entered like any other; a display name equal to the username is one owner.
    const struct {
        const char* name;
        std::optional<std::string_view> only;  // absent: several go by it
    } owners[] = {{"Server Nick", "m-me"}, {"me", "m-me"}, {"Ana", std::nullopt},
                  {"ana", std::nullopt},   {"bia", "m2"},  {"ana2", "m3"}};
    for (const auto& c : owners) {
        // Display names and usernames share one lookup: "Server Nick" and "me" both lead to m-me.
        // When several is set, the member id is left unchecked, since no single member can be
        // meant.
        const auto* found = directory->owners_of(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->several, !c.only) << c.name;
        if (c.only) {
            EXPECT_EQ(found->member_id, *c.only) << c.name;
        }
    }
    // Names are matched with their case: "bia" belongs to m2, "Bia" to nobody.
    EXPECT_EQ(directory->owners_of("Bia"), nullptr);
    // The longest key counts usernames as well as display names, in bytes: "Server Nick" has 11.
    // The search for mentions relies on it as the limit for how far to look.
    EXPECT_EQ(directory->longest_name(), std::string_view("Server Nick").size());
}

TEST(GuildDirectoryTest, AMemberListedTwiceIsOneMemberUnderItsFirstRecord) {
    // The repeat of m1 comes after another member and under another name, so a later record that
    // replaced the first, or moved it, would show.
    const Guild guild{.id = "g1",
                      .members = {{.id = "m1", .name = "First", .username = "u"},
                                  {.id = "m2", .name = "Other", .username = "o"},
                                  {.id = "m1", .name = "Second", .username = "u"}}};
    const auto directory = GuildDirectory::build(guild, "Me");
    EXPECT_EQ(*directory->name_of("m1"), "First");
    EXPECT_THAT(directory->members(), ElementsAre(PersonId("m1"), PersonId("m2")));
    EXPECT_EQ(directory->repeated_members(), 1U);
    EXPECT_EQ(directory->owners_of("Second"), nullptr);
    // Both records of m1 have the username "u". Were the repeat entered as a further owner, the
    // name would count as shared and could no longer be turned into a mention.
    ASSERT_NE(directory->owners_of("u"), nullptr);
    EXPECT_FALSE(directory->owners_of("u")->several);
}

TEST(GuildDirectoryTest, AMemberWithoutAVisibleNameHasNoneButStaysAMember) {
    // The name of m1 is a single zero-width space and its username is empty, so neither choice
    // leaves a name.
    const Guild guild{.id = "g1",
                      .members = {{.id = "m1", .name = "\xE2\x80\x8B", .username = ""},
                                  {.id = "m2", .name = "Bia", .username = "bia"}}};
    const auto directory = GuildDirectory::build(guild, "Me");
    EXPECT_EQ(directory->name_of("m1"), nullptr);
    EXPECT_THAT(directory->members(), ElementsAre(PersonId("m1"), PersonId("m2")));
    // members() lists everyone, named() just those with a name. The size is asserted first because
    // the next line reads element 0.
    ASSERT_EQ(directory->named().size(), 1U);
    EXPECT_EQ(directory->named()[0].id, PersonId("m2"));
}

TEST(GuildDirectoryTest, AServerWithoutMembersHasEmptyLookups) {
    // The own member id is set although nobody is listed; it must not create a member by itself.
    const auto directory = GuildDirectory::build(Guild{.id = "g1", .current_member_id = "m-me"}, "Me");
    EXPECT_THAT(directory->members(), IsEmpty());
    EXPECT_TRUE(directory->named().empty());
    // Zero with no names at all, so a search limited by this length has nothing to look up.
    EXPECT_EQ(directory->longest_name(), 0U);
}

TEST(GuildDirectoryTest, OnlyTheOwnMemberIdIsTheSignedInPerson) {
    // No members are needed here: who is the own person follows from current_member_id alone.
    const auto directory = GuildDirectory::build(Guild{.id = "g1", .current_member_id = "m-me"}, "Me");
    // The comparison is exact: another case or a trailing blank makes another person, and an empty
    // id stays an empty id instead of becoming the own one.
    const struct {
        std::string_view member;
        PersonId expected;
    } cases[] = {
        {"m-me", OWN_PERSON_ID},      {"m1", PersonId("m1")}, {"M-ME", PersonId("M-ME")},
        {"m-me ", PersonId("m-me ")}, {"", PersonId("")},
    };
    for (const auto& c : cases) EXPECT_EQ(person_for_member(*directory, c.member), c.expected) << c.member;
    EXPECT_EQ(OWN_PERSON_ID.text(), "own");
}

// Counted, not timed: a scan would compare half the members a lookup.
TEST(GuildDirectoryTest, ALookupByIdOrByNameAmongAHundredThousandComparesAFewKeys) {
    constexpr std::size_t kMembers = 100'000;
    constexpr std::size_t kStrangers = 1'000;
    Guild guild{.id = "g1", .current_member_id = "member-0"};
    guild.members.reserve(kMembers);
    for (std::size_t i = 0; i < kMembers; ++i) {
        const std::string n = std::to_string(i);
        guild.members.push_back({.id = "member-" + n, .name = "Name " + n, .username = "user-" + n});
    }
    const auto directory = GuildDirectory::build(guild, "Me");
    // Each key found was compared at least once; a few slots at most were looked at on the way.
    const auto expect_few = [&](std::uint64_t before, std::size_t found, const char* what) {
        // The counter runs on for the directory's whole life, so a lookup round is measured as the
        // difference to its start.
        const std::uint64_t compared = directory->comparisons() - before;
        EXPECT_GE(compared, found) << what;
        // Every 7th of 100,000 members makes 14,286 hits; with 1,000 misses the limit is 3 *
        // 15,286 = 45,858 comparisons. A scan would need some 700 million. The lower bound above
        // catches a counter that doesn't move.
        EXPECT_LE(compared, 3 * (found + kStrangers)) << what;
    };

    std::size_t found = 0;
    std::uint64_t before = directory->comparisons();
    for (std::size_t i = 0; i < kMembers; i += 7, ++found) {
        const std::string* name = directory->name_of("member-" + std::to_string(i));
        ASSERT_NE(name, nullptr) << i;
        EXPECT_EQ(*name, "Name " + std::to_string(i));
    }
    // Misses are measured too, since a lookup may be quick for keys it holds and slow for those it
    // doesn't.
    for (std::size_t i = 0; i < kStrangers; ++i) {
        EXPECT_EQ(directory->name_of("stranger-" + std::to_string(i)), nullptr);
    }
    expect_few(before, found, "by id");

    found = 0;
    // A new baseline, or the comparisons made by id would be charged to the lookups by name.
    before = directory->comparisons();
    for (std::size_t i = 0; i < kMembers; i += 7, ++found) {
        const auto* owners = directory->owners_of("user-" + std::to_string(i));
        ASSERT_NE(owners, nullptr) << i;
        EXPECT_EQ(owners->member_id, "member-" + std::to_string(i));
    }
    for (std::size_t i = 0; i < kStrangers; ++i) {
        EXPECT_EQ(directory->owners_of("Stranger " + std::to_string(i)), nullptr);
    }
    expect_few(before, found, "by name");
}

}  // namespace
}  // namespace core_guilds_api
