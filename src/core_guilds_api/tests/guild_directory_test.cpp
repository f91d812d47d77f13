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

TEST(GuildDirectoryTest, DisplayNameIsTheTrimmedNameElseTheUsername) {
    const struct {
        const char* label;
        std::optional<std::string> name;
        std::string username;
        std::string expected;
    } cases[] = {
        {"name", "Ana Souza", "ana", "Ana Souza"},
        {"blanks around a word", " \t Ana\xE2\x80\x83", "ana", "Ana"},
        {"absent name", std::nullopt, "ana", "ana"},
        {"empty name", "", "ana", "ana"},
        {"name of blanks, no-break space among them", " \xC2\xA0 ", "ana", "ana"},
        {"the username is not trimmed", std::nullopt, " ana ", " ana "},
        {"blanks inside stay", "Ana  Maria", "am", "Ana  Maria"},
    };
    for (const auto& c : cases) EXPECT_EQ(member_display_name(c.name, c.username), c.expected) << c.label;
}

TEST(GuildDirectoryTest, BuildNamesEveryMemberAndLeadsBothNamesToTheIds) {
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
    const GuildDirectory directory = GuildDirectory::build(guild, "Account Name");

    EXPECT_EQ(directory.current_member_id, "m-me");
    EXPECT_EQ(directory.viewer_name, "Account Name");
    EXPECT_EQ(directory.names_by_id,
              (std::unordered_map<std::string, std::string>{
                  {"m-me", "Server Nick"}, {"m1", "Ana"}, {"m2", "bia"}, {"m3", "Ana"}, {"m4", "ana"}}));
    // The own member is entered like any other; a display name equal to the username enters its id once.
    EXPECT_THAT(directory.ids_by_name.at("Server Nick"), ElementsAre("m-me"));
    EXPECT_THAT(directory.ids_by_name.at("me"), ElementsAre("m-me"));
    EXPECT_THAT(directory.ids_by_name.at("Ana"), ElementsAre("m1", "m3"));
    EXPECT_THAT(directory.ids_by_name.at("ana"), ElementsAre("m1", "m4"));
    EXPECT_THAT(directory.ids_by_name.at("bia"), ElementsAre("m2"));
    EXPECT_THAT(directory.ids_by_name.at("ana2"), ElementsAre("m3"));
    EXPECT_EQ(directory.ids_by_name.size(), 6U);
}

TEST(GuildDirectoryTest, AMemberListedTwiceKeepsItsLaterNameAndOneId) {
    const Guild guild{.id = "g1",
                      .members = {{.id = "m1", .name = "First", .username = "u"},
                                  {.id = "m1", .name = "Second", .username = "u"}}};
    const GuildDirectory directory = GuildDirectory::build(guild, "Me");
    EXPECT_EQ(directory.names_by_id.at("m1"), "Second");
    EXPECT_THAT(directory.ids_by_name.at("u"), ElementsAre("m1"));
    EXPECT_THAT(directory.ids_by_name.at("First"), ElementsAre("m1"));
    EXPECT_THAT(directory.ids_by_name.at("Second"), ElementsAre("m1"));
}

TEST(GuildDirectoryTest, AServerWithoutMembersHasEmptyLookups) {
    const GuildDirectory directory =
        GuildDirectory::build(Guild{.id = "g1", .current_member_id = "m-me"}, "Me");
    EXPECT_THAT(directory.names_by_id, IsEmpty());
    EXPECT_THAT(directory.ids_by_name, IsEmpty());
}

TEST(GuildDirectoryTest, OnlyTheOwnMemberIdIsTheSignedInPerson) {
    GuildDirectory directory;
    directory.current_member_id = "m-me";
    const struct {
        std::string_view member;
        PersonId expected;
    } cases[] = {
        {"m-me", OWN_PERSON_ID},      {"m1", PersonId("m1")}, {"M-ME", PersonId("M-ME")},
        {"m-me ", PersonId("m-me ")}, {"", PersonId("")},
    };
    for (const auto& c : cases) EXPECT_EQ(person_for_member(directory, c.member), c.expected) << c.member;
    EXPECT_EQ(OWN_PERSON_ID.text(), "own");
}

}  // namespace
}  // namespace core_guilds_api
