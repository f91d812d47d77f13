/*
 * Checks the wording of name lists and server summaries against tables holding the expected
 * English and Portuguese text side by side. Each test goes through its whole table before calling
 * speak, when the fixture's language has to be English, then again after it in Brazilian
 * Portuguese, so the two loops can't trade places.
 */
#include "feature_guilds/summary_texts.h"

#include "feature_guilds/tests/guilds_fixture.h"

namespace feature_guilds::testing {
namespace {

using core_i18n::Language;

class SummaryTextsTest : public GuildsTest {};

TEST_F(SummaryTextsTest, NameListLetsTheCatalogJoinTheNames) {
    struct Case {
        std::vector<QString> names;
        QString en;
        QString pt;
    };
    // A name made of braces must come back unchanged, not be filled in like a placeholder. From
    // three names on, English puts a comma before "and", while Portuguese puts none before "e".
    const Case cases[] = {
        {{}, "", ""},
        {{"{{a}}"}, "{{a}}", "{{a}}"},
        {{"A", "B"}, "A and B", "A e B"},
        {{"A", "B", "C"}, "A, B, and C", "A, B e C"},
        {{"A", "B", "C", "D"}, "A, B, C, and D", "A, B, C e D"},
    };
    for (const auto& c : cases) EXPECT_EQ(name_list(c.names), c.en);
    speak(Language::PtBr);
    for (const auto& c : cases) EXPECT_EQ(name_list(c.names), c.pt);
}

TEST_F(SummaryTextsTest, ServerSummaryCountsPeopleLiveAndThenMentionsOrNews) {
    using Lines = std::vector<SummaryLine>;
    struct Case {
        const char* what;
        Server server;
        Lines en;
        Lines pt;
    };
    // Unread counts are summed over the channels, so 1000 and 500 give "1,500 updates", but any
    // mention replaces that line: 40 unread with 3 mentions reads "3 mentions". The flag is true
    // on live lines only.
    const Case cases[] = {
        {"no rooms, no channels", server("s", "S"), {{"nobody in rooms"}}, {{"ninguém nas salas"}}},
        {"people, nobody live",
         server("s", "S", {room("r", {member("ana"), member("bruno")})}),
         {{"2 people in rooms"}},
         {{"2 pessoas nas salas"}}},
        {"one person live",
         server("s", "S", {room("r", {member("ana", true)})}),
         {{"1 person in rooms"}, {"1 live", true}},
         {{"1 pessoa nas salas"}, {"1 ao vivo", true}}},
        {"mentions win over news",
         server("s", "S", {}, {channel("a", 40, 3)}),
         {{"nobody in rooms"}, {"3 mentions"}},
         {{"ninguém nas salas"}, {"3 menções"}}},
        {"news with thousands",
         server("s", "S", {}, {channel("a", 1000), channel("b", 500)}),
         {{"nobody in rooms"}, {"1,500 updates"}},
         {{"ninguém nas salas"}, {"1.500 novidades"}}},
        {"a person in two rooms counts twice",
         server("s", "S", {room("r", {member("ana")}), room("q", {member("ana")})}),
         {{"2 people in rooms"}},
         {{"2 pessoas nas salas"}}},
    };
    for (const auto& c : cases) EXPECT_EQ(server_summary(c.server), c.en) << c.what;
    speak(Language::PtBr);
    for (const auto& c : cases) EXPECT_EQ(server_summary(c.server), c.pt) << c.what;
}

}  // namespace
}  // namespace feature_guilds::testing
