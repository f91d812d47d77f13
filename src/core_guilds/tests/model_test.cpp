/*
 * Checks the plain data model: dates, names, ids, messages, snapshots and shared lists. Several
 * tests walk a table of cases, and the text streamed after a check names the row that failed. The
 * snapshot tests compare addresses as well as values, because a lookup must return a pointer into
 * the very list it was asked about. Their order of steps matters: a lookup comes first so that an
 * index exists, then the list is copied or changed and asked again.
 */
#include "core_guilds/model.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <unordered_set>

#include "core_guilds/calendar_date.h"

namespace core_guilds {
namespace {

// 2026 is no leap year, so 1 March steps back to 28 February, while 2024 gives the 29th. 1 January
// has to change day, month and year together.
TEST(CalendarDateTest, TheDayBeforeCrossesMonthsYearsAndLeapDays) {
    struct Case {
        CalendarDate day;
        CalendarDate before;
    };
    for (const auto& c : std::vector<Case>{{{2026, 3, 7}, {2026, 3, 6}},
                                           {{2026, 3, 1}, {2026, 2, 28}},
                                           {{2024, 3, 1}, {2024, 2, 29}},
                                           {{2026, 1, 1}, {2025, 12, 31}}}) {
        EXPECT_EQ(day_before(c.day), c.before) << c.day.year << "-" << c.day.month << "-" << c.day.day;
    }
}

// Leading white space is skipped before the word is taken, and the separators are Unicode's, not
// just ASCII's. In UTF-8 a no-break space takes two bytes, so a test of single bytes against the
// ASCII spaces would miss it. A name without any word comes back unchanged, which keeps "   " from
// turning into an empty first name.
TEST(PersonTest, FirstNameIsTheFirstWhiteSpaceSeparatedWord) {
    struct Case {
        std::string_view name;
        std::string_view first_name;
    };
    const Case cases[] = {
        {"Ana Ribeiro", "Ana"},
        {"   Ana Ribeiro", "Ana"},
        {"Ana\u00A0Ribeiro", "Ana"},        // no-break space
        {"\u3000Ana\u2003Ribeiro", "Ana"},  // ideographic and em space
        {"Ana\tRibeiro", "Ana"},
        {"Ana", "Ana"},
        {"Ana\u200BRibeiro", "Ana\u200BRibeiro"},  // a zero-width space is no White_Space
        {"", ""},
        {"   ", "   "},  // nothing but spaces: the whole name
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Person("p", c.name).first_name, c.first_name) << c.name;
    }
}

TEST(ModelTest, BuildersFillTheDocumentedDefaults) {
    // With an empty second argument, the one text "geral" serves as both id and name.
    const Channel general("geral", "");
    EXPECT_EQ(general.id.text(), "geral");
    EXPECT_EQ(general.name, "geral");
    EXPECT_EQ(general.unread, 0u);
    EXPECT_EQ(general.mentions, 0u);

    // Plain strings become PersonIds in the order given. Rooms and mascot text stay empty because
    // nothing set them.
    const auto server = Server("s1", "Servidor", "SV").with_members({"a", "b"});
    EXPECT_EQ(server.members, (std::vector<PersonId>{PersonId("a"), PersonId("b")}));
    EXPECT_TRUE(server.rooms.empty());
    EXPECT_FALSE(server.mascot_text.has_value());

    const Message message("m1", "ana", "20:41", "oi");
    EXPECT_EQ(message.send_state, SendState::Sent);
    // One true operand makes the whole condition true, so this single check requires all three
    // optional fields to be empty.
    EXPECT_FALSE(message.author_name || message.date || message.reply_to);
    EXPECT_FALSE(message.unread || message.mentions_me || message.edited);
}

TEST(IdTest, IdsCompareAndHashByContent) {
    // The two ids are built from a literal and from a std::string, so only their content can make
    // them equal. Equal ids must also hash alike, or the set below could keep both.
    const ServerId a("s1");
    const ServerId b(std::string("s1"));
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<ServerId>{}(a), std::hash<ServerId>{}(b));
    EXPECT_NE(a, ServerId("s2"));
    EXPECT_EQ(ServerId(), ServerId(""));
    const std::unordered_set<ServerId> set{a, b};
    EXPECT_EQ(set.size(), 1u);

    // The printed form carries the type's name, so a server id and a person id with the same text
    // stay distinguishable in failure output.
    std::ostringstream debug;
    debug << a << ' ' << PersonId("voce");
    EXPECT_EQ(debug.str(), R"(ServerId("s1") PersonId("voce"))");
}

TEST(MessageTest, SetReactionFollowsTheUsersOwnChip) {
    constexpr auto kMax = std::numeric_limits<std::uint32_t>::max();
    struct Case {
        const char* what;
        // Each chip holds its key, its count and whether the user is among those counted.
        std::vector<MessageReaction> before;
        std::string_view key;
        // The wanted state, not a toggle: asking twice for true leaves the count as it was.
        bool on;
        std::vector<MessageReaction> after;
    };
    // The user's flag decides whether the count moves. Joining {3, false} gives {4, true}, and
    // leaving {1, true} would give 0, so the chip goes. At the 32-bit maximum the count stays put
    // but the flag still changes. Chips with a count of 0 are dropped even when the key matches
    // none of them.
    const Case cases[] = {
        {"a new chip is appended", {{"kkkk", 2, false}}, "+1", true, {{"kkkk", 2, false}, {"+1", 1, true}}},
        {"adding twice changes nothing", {{"+1", 1, true}}, "+1", true, {{"+1", 1, true}}},
        {"the user's only chip disappears", {{"+1", 1, true}}, "+1", false, {}},
        {"joining others counts up", {{"+1", 3, false}}, "+1", true, {{"+1", 4, true}}},
        {"leaving others counts down", {{"+1", 4, true}}, "+1", false, {{"+1", 3, false}}},
        {"the count saturates", {{"+1", kMax, false}}, "+1", true, {{"+1", kMax, true}}},
        {"keys compare byte for byte",
         {{"Boa", 1, false}},
         "boa",
         true,
         {{"Boa", 1, false}, {"boa", 1, true}}},
        {"removing nothing still drops empty chips",
         {{"a", 0, false}, {"b", 2, false}, {"c", 0, false}},
         "x",
         false,
         {{"b", 2, false}}},
    };
    for (const auto& c : cases) {
        Message message("m1", "ana", "", "");
        message.reactions = c.before;
        message.set_reaction(c.key, c.on);
        EXPECT_EQ(message.reactions, c.after) << c.what;
    }
}

TEST(ModelTest, HelpersKeepOrderAndSaturate) {
    std::vector<RoomMember> people{{PersonId("a"), true, false},
                                   {PersonId("b"), false, false},
                                   {PersonId("a"), false, true},
                                   {PersonId("c"), true, true}};
    // Both entries for "a" go, whatever their flags, and the remaining two keep their order.
    remove_person(people, PersonId(std::string("a")));
    EXPECT_EQ(people, (std::vector<RoomMember>{{PersonId("b"), false, false}, {PersonId("c"), true, true}}));

    std::vector<Message> messages{Message("1", "a", "", ""), Message("2", "a", "", ""),
                                  Message("3", "a", "", "")};
    // A message counts only if it is unread and mentions the user. The second one mentions the
    // user but is already read, so the result is the first and third, in list order.
    messages[0].unread = messages[0].mentions_me = true;
    messages[1].mentions_me = true;
    messages[2].unread = messages[2].mentions_me = true;
    const auto mentions = unread_mentions(messages);
    ASSERT_EQ(mentions.size(), 2u);
    EXPECT_EQ(mentions[0]->id, MessageId("1"));
    EXPECT_EQ(mentions[1]->id, MessageId("3"));

    EXPECT_EQ(saturating_count(7), 7u);
    // 2^40 does not fit in 32 bits and a plain cast would give 0, so the helper clamps to the
    // maximum instead.
    EXPECT_EQ(saturating_count(std::size_t{1} << 40), std::numeric_limits<std::uint32_t>::max());
}

TEST(SnapshotTest, FindsAPersonAndAServerByIdOrNone) {
    Snapshot snapshot;
    snapshot.people = {Person("ana", "Ana Lima"), Person("bruno", "Bruno")};
    snapshot.servers = {Server("s1", "One", "O"), Server("s2", "Two", "T")};
    ASSERT_NE(snapshot.person(PersonId("bruno")), nullptr);
    EXPECT_EQ(snapshot.person(PersonId("bruno")), &snapshot.people[1]);
    EXPECT_EQ(snapshot.server(ServerId("s2")), &snapshot.servers[1]);
    EXPECT_EQ(snapshot.person(PersonId("Bruno")), nullptr);  // ids compare byte for byte
    EXPECT_EQ(snapshot.server(ServerId("s3")), nullptr);
    EXPECT_EQ(Snapshot{}.person(PersonId("ana")), nullptr);
}

}  // namespace
// person() goes through an index made on the first lookup: it must follow the list it is asked about.
TEST(SnapshotTest, PersonLookupsFollowTheListThroughCopiesAndChanges) {
    Snapshot snapshot;
    snapshot.people = {Person("ana", "Ana Lima"), Person("bruno", "Bruno"), Person("ana", "Ana Outra")};
    EXPECT_EQ(snapshot.person(PersonId("ana")), &snapshot.people[0]);  // the first of a repeated id

    // Copied after the original's index was made. If the copy answered from the original's list,
    // the address check below would fail.
    const Snapshot copy = snapshot;
    EXPECT_EQ(copy.person(PersonId("bruno")), &copy.people[1]);  // the copy's own person
    EXPECT_EQ(copy, snapshot);

    // Another list of the same length.
    snapshot.people = {Person("bruno", "Bruno Lima"), Person("ana", "Ana Lima"), Person("eva", "Eva")};
    // Bruno moved from position 1 to 0 while the length stayed 3, so comparing lengths is not
    // enough to notice a stale index.
    EXPECT_EQ(snapshot.person(PersonId("bruno")), &snapshot.people[0]);
    EXPECT_EQ(snapshot.person(PersonId("eva")), &snapshot.people[2]);

    snapshot.people.emplace_back("carla", "Carla");
    ASSERT_NE(snapshot.person(PersonId("carla")), nullptr);
    EXPECT_EQ(snapshot.person(PersonId("carla"))->name, "Carla");

    snapshot.people = {Person("bruno", "Bruno Lima"), Person("dora", "Dora")};
    EXPECT_EQ(snapshot.person(PersonId("ana")), nullptr);
    EXPECT_EQ(snapshot.person(PersonId("bruno")), &snapshot.people[0]);
    // Erasing the first person shifts Dora from position 1 to 0, so an old position would now
    // point past the end.
    snapshot.people.erase(snapshot.people.begin());
    EXPECT_EQ(snapshot.person(PersonId("bruno")), nullptr);
    EXPECT_EQ(snapshot.person(PersonId("dora")), &snapshot.people[0]);
}

// Counted, not timed: a scan would look at half the people a lookup.
TEST(SnapshotTest, APersonLookupAmongAHundredThousandComparesAFewIds) {
    constexpr std::size_t kPeople = 100'000;
    std::vector<Person> people;
    people.reserve(kPeople);
    for (std::size_t i = 0; i < kPeople; ++i) people.emplace_back("member-" + std::to_string(i), "Member");
    Snapshot snapshot;
    snapshot.people = std::move(people);
    snapshot.people_index.prepare(snapshot.people.items());

    std::size_t lookups = 0;
    // Every seventh person makes 14,286 lookups, and the strangers below add 1,000, for 15,286 in
    // all. The comparisons must then lie between 14,286 and 45,858.
    for (std::size_t i = 0; i < kPeople; i += 7, ++lookups) {
        const Person* found = snapshot.person(PersonId("member-" + std::to_string(i)));
        ASSERT_NE(found, nullptr) << i;
        EXPECT_EQ(found, &snapshot.people[i]);
    }
    for (std::size_t i = 0; i < 1'000; ++i, ++lookups) {
        EXPECT_EQ(snapshot.person(PersonId("stranger-" + std::to_string(i))), nullptr);
    }
    const std::uint64_t compared = snapshot.people_index.comparisons();
    // The strangers are subtracted because a miss may end without comparing a single id.
    EXPECT_GE(compared, lookups - 1'000);  // each person found was compared at least once
    EXPECT_LE(compared, 3 * lookups);
}

TEST(SharedListTest, CopiesShareTheItemsAndAnEditTouchesOnlyItsOwnList) {
    SharedList<PersonId> list = {PersonId("a"), PersonId("b")};
    const SharedList<PersonId> copy = list;
    EXPECT_TRUE(copy.shares(list));
    // The push gives this list its own items first, so the copy still holds two.
    list.push_back(PersonId("c"));
    EXPECT_FALSE(copy.shares(list));
    EXPECT_EQ(copy.size(), 2U);
    EXPECT_EQ(list.size(), 3U);
    EXPECT_NE(copy, list);
    list.erase(list.begin() + 2);
    EXPECT_EQ(copy, list);  // equal items, though not shared
    EXPECT_EQ(SharedList<PersonId>(), SharedList<PersonId>(std::vector<PersonId>{}));
}

}  // namespace core_guilds
