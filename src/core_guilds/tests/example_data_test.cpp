/*
 * Pins down the demo data that build_example_data, example_with_messages and
 * example_without_servers put behind an ExampleSource, along with written_on and
 * generate_sample_messages. The tests read people, servers and rooms through snapshot() and a
 * channel's list through messages(), then compare them with the constants in example_texts or with
 * literal ids, times and counts. Tests that need a source build their own, so a change made in one
 * never reaches another. Expected tables run parallel to the data by index, which makes the order
 * of people, servers, channels and messages part of what is checked.
 */
#include "core_guilds/example_data.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "core_guilds/calendar_date.h"
#include "core_guilds/example_texts.h"

namespace core_guilds {
namespace {

namespace t = example_texts;
using ::testing::ElementsAre;

// Returns the snapshot by value, so it outlives the source it came from and a test may pass a
// source that exists only for that one expression. value() assumes that the call succeeded.
Snapshot snapshot_of(ExampleSource& source) {
    return source.snapshot().value();
}

// Builds the channel id from the channel's name, since names double as channel ids in the demo
// data. The list is returned by value and stays valid after a temporary source is gone.
std::vector<Message> messages_of(ExampleSource& source, const t::ServerText& server,
                                 const t::ChannelText& channel) {
    return source.messages(ServerId(server.id), ChannelId(channel.name)).value();
}

// Keeps the list's order, so ElementsAre on the result checks sequence and count as well as the
// ids themselves.
std::vector<std::string> ids_of(const std::vector<Message>& messages) {
    std::vector<std::string> ids;
    for (const auto& m : messages) ids.push_back(m.id.text());
    return ids;
}

std::vector<std::string> people_ids(const std::vector<Person>& people) {
    std::vector<std::string> ids;
    for (const auto& p : people) ids.push_back(p.id.text());
    return ids;
}

// Lets expected room entries be written from the text constants; the two flags follow RoomMember's
// order, microphone first and live second.
RoomMember member(const t::PersonText& p, bool microphone, bool live) {
    return {PersonId(p.id), microphone, live};
}

TEST(ExampleDataTest, PeopleAndServersHaveTheirFixedShape) {
    const auto source = build_example_data();
    const auto snapshot = snapshot_of(*source);

    // The user comes first under the fixed id, followed by eight demo people. The matcher is
    // exact, so an extra, missing or moved person fails it.
    EXPECT_THAT(people_ids(snapshot.people.items()),
                ElementsAre("voce", t::kLucas.id, t::kBeatriz.id, t::kCaio.id, t::kDaniela.id, t::kElisa.id,
                            t::kFabio.id, t::kGabriela.id, t::kHeitor.id));
    EXPECT_EQ(snapshot.me, PersonId("voce"));
    EXPECT_EQ(snapshot.people[0].first_name, t::kUser.name);
    // Starts at 1 because index 0 is the user, whose first name is compared with kUser above and
    // who isn't held to the two-word rule.
    for (std::size_t i = 1; i < snapshot.people.size(); ++i) {
        const auto& p = snapshot.people[i];
        // Removes each character outside a to z and expects nothing to be lost: an id such as ab-1
        // would shrink to ab and fail.
        EXPECT_EQ(p.id.text(), std::regex_replace(p.id.text(), std::regex("[^a-z]"), ""))
            << "lower-case ASCII ids";
        EXPECT_NE(p.first_name, p.name) << "two-word display names";
    }

    // Fatal, since the loop below indexes four servers and a shorter list would be read past its
    // end.
    ASSERT_EQ(snapshot.servers.size(), 4u);
    // This array and the tables after it share one index: entry i describes server i in snapshot
    // order.
    const t::ServerText* texts[] = {&t::kGaming, &t::kStudio, &t::kFamily, &t::kStudy};
    const std::vector<std::vector<std::string_view>> members = {
        {"voce", t::kLucas.id, t::kBeatriz.id, t::kCaio.id, t::kDaniela.id, t::kElisa.id, t::kHeitor.id},
        {"voce", t::kFabio.id, t::kGabriela.id, t::kHeitor.id},
        {"voce", t::kElisa.id},
        {"voce", t::kHeitor.id, t::kGabriela.id},
    };
    // One row per server and one column per channel. The row length doubles as the expected
    // channel count, so {0, 2, 0} means three channels with two unread messages in the second.
    const std::vector<std::vector<std::uint32_t>> unread = {{3, 0, 0, 0}, {0, 2, 0}, {0}, {5, 0}};
    const std::vector<std::vector<bool>> has_topic = {
        {true, true, true, false}, {false, true, false}, {false}, {false, false}};
    const std::vector<std::size_t> rooms = {2, 2, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& server = snapshot.servers[i];
        SCOPED_TRACE(server.id.text());
        EXPECT_EQ(server.id.text(), texts[i]->id);
        EXPECT_EQ(server.initials.size(), 2u);
        std::vector<PersonId> expected_members;
        for (const auto id : members[i]) expected_members.emplace_back(id);
        // Vector equality, so the members must also come in the listed order, with the user first.
        EXPECT_EQ(server.members, expected_members);
        ASSERT_EQ(server.rooms.size(), rooms[i]);
        // Each server's first room carries the same id and name, so a room id identifies a room
        // only together with its server.
        EXPECT_EQ(server.rooms[0].id.text(), t::kMainRoom.id);
        EXPECT_EQ(server.rooms[0].name, t::kMainRoom.name);
        ASSERT_EQ(server.channels.size(), unread[i].size());
        // The same holds for channels: the first one has one id across the servers, and a lookup
        // by channel id alone would be ambiguous.
        EXPECT_EQ(server.channels[0].id, snapshot.servers[0].channels[0].id);
        for (std::size_t c = 0; c < server.channels.size(); ++c) {
            EXPECT_EQ(server.channels[c].unread, unread[i][c]);
            EXPECT_EQ(server.channels[c].mentions, 0u);
            EXPECT_EQ(!server.channels[c].topic.empty(), has_topic[i][c]);
        }
    }
    EXPECT_EQ(snapshot.servers[0].mascot_text, "pipoca");
    EXPECT_EQ(snapshot.servers[1].mascot_text, "fone");
    EXPECT_EQ(snapshot.servers[2].mascot_text, "cachecol");
    EXPECT_EQ(snapshot.servers[3].mascot_text, "capacete");
    // Counting spaces gives the number of words: none in the first name, one in the second and two
    // in the fourth, so the data covers server names of one, two and three words.
    EXPECT_EQ(snapshot.servers[0].name.find(' '), std::string::npos);
    EXPECT_EQ(std::ranges::count(snapshot.servers[1].name, ' '), 1);
    EXPECT_EQ(std::ranges::count(snapshot.servers[3].name, ' '), 2);

    // Three flag combinations occur in this room: both on, both off, and microphone on with live
    // off.
    EXPECT_THAT(snapshot.servers[0].rooms[0].people,
                ElementsAre(member(t::kLucas, true, true), member(t::kBeatriz, true, true),
                            member(t::kCaio, false, false), member(t::kDaniela, true, false)));
    EXPECT_TRUE(snapshot.servers[0].rooms[1].people.empty());
    EXPECT_THAT(snapshot.servers[1].rooms[0].people,
                ElementsAre(member(t::kFabio, true, false), member(t::kGabriela, false, false)));
}

TEST(ExampleDataTest, OnlyTheFirstMainRoomHoldsBothSpeakers) {
    const auto snapshot = snapshot_of(*build_example_data());
    // Counts over the rooms of all servers, so a second room that gained both speakers would raise
    // the total to 2 and fail.
    std::size_t rooms_with_both = 0;
    for (const auto& server : snapshot.servers) {
        for (const auto& room : server.rooms) {
            // Made anew for each room because it captures the current one by reference.
            const auto has = [&](std::string_view id) {
                return std::ranges::any_of(room.people,
                                           [&](const RoomMember& m) { return m.person.text() == id; });
            };
            if (has(t::kFirstSpeaker.id) && has(t::kSecondSpeaker.id)) ++rooms_with_both;
        }
    }
    EXPECT_EQ(rooms_with_both, 1u);
}

TEST(ExampleDataTest, MessagesHaveTheirIdsAuthorsTimesAndFlags) {
    const auto source = build_example_data();
    const auto general = messages_of(*source, t::kGaming, t::kGamingGeneral);
    // Fatal, because the lines below index up to general[7].
    ASSERT_THAT(ids_of(general), ElementsAre("m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8"));
    // Entry i describes general[i]; the pair at index 4, for example, is for m5 at 20:50.
    const std::vector<std::pair<std::string_view, std::string_view>> authors_and_times = {
        {t::kLucas.id, "20:41"},   {t::kBeatriz.id, "20:42"}, {t::kDaniela.id, "20:42"},
        {t::kDaniela.id, "20:43"}, {t::kCaio.id, "20:50"},    {t::kLucas.id, "21:04"},
        {t::kBeatriz.id, "21:05"}, {t::kCaio.id, "21:06"},
    };
    for (std::size_t i = 0; i < general.size(); ++i) {
        EXPECT_EQ(general[i].author.text(), authors_and_times[i].first) << i;
        EXPECT_EQ(general[i].time, authors_and_times[i].second) << i;
    }
    // A reaction compares by its text, its count and whether the user is among those who gave it;
    // the order of the reactions counts too.
    EXPECT_EQ(general[1].reactions, (std::vector<MessageReaction>{{std::string(t::kLaughter), 3, false},
                                                                  {std::string(t::kTearsOfJoy), 1, false}}));
    // size() counts bytes, not characters, so this fixes the length of the encoded text.
    EXPECT_EQ(t::kLaughter.size(), 4u);
    EXPECT_EQ(general[2].reactions, (std::vector<MessageReaction>{{std::string(t::kApproval), 2, false}}));
    // Replies live inside their root message and don't appear in the channel's own list, whose ids
    // were matched in full above.
    ASSERT_THAT(ids_of(general[3].replies), ElementsAre("f1", "f2", "f3", "f4"));
    EXPECT_EQ(general[3].replies[0].author.text(), t::kCaio.id);
    EXPECT_EQ(general[3].replies[3].time, "20:47");
    EXPECT_EQ(general[4].reply_to, MessageId("m1"));
    // m6 is the plain unread case, m7 adds a mention and m8 an edit. Together they agree with the
    // count of 3 that the first test expects for this channel.
    EXPECT_TRUE(general[5].unread && !general[5].mentions_me);
    EXPECT_TRUE(general[6].unread && general[6].mentions_me);
    EXPECT_TRUE(general[6].text.starts_with("@" + std::string(t::kUser.name)));
    EXPECT_TRUE(general[7].unread && general[7].edited);
    EXPECT_EQ(general[7].reactions, (std::vector<MessageReaction>{{"+1", 1, false}}));
    // The first five messages carry none of the three flags; one more unread message among them
    // would no longer fit the channel's count.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_FALSE(general[i].unread || general[i].mentions_me || general[i].edited);

    const auto clips = messages_of(*source, t::kGaming, t::kClips);
    ASSERT_THAT(ids_of(clips), ElementsAre("c1", "c2"));
    // An older message puts a day word before its clock time, and written_on turns that word into
    // a date.
    EXPECT_EQ(clips[0].time, std::string(t::kYesterday) + ", 23:10");
    EXPECT_EQ(clips[1].reactions, (std::vector<MessageReaction>{{std::string(t::kTrophy), 4, false}}));
    const auto notices = messages_of(*source, t::kGaming, t::kNotices);
    ASSERT_THAT(ids_of(notices), ElementsAre("a1"));
    EXPECT_EQ(notices[0].reactions, (std::vector<MessageReaction>{{"+1", 4, false}}));
    // An empty channel gives a successful result with an empty list, not an error.
    EXPECT_TRUE(messages_of(*source, t::kGaming, t::kMemes).empty());
    EXPECT_THAT(ids_of(messages_of(*source, t::kStudio, t::kStudioGeneral)), ElementsAre("l1"));
    const auto design = messages_of(*source, t::kStudio, t::kDesign);
    ASSERT_THAT(ids_of(design), ElementsAre("d1", "d2", "d3"));
    EXPECT_FALSE(design[0].unread);
    EXPECT_TRUE(design[1].unread && design[2].unread);
    EXPECT_TRUE(messages_of(*source, t::kStudio, t::kDeliveries).empty());
    EXPECT_THAT(ids_of(messages_of(*source, t::kFamily, t::kFamilyGeneral)), ElementsAre("g1"));
    const auto study = messages_of(*source, t::kStudy, t::kStudyGeneral);
    ASSERT_THAT(ids_of(study), ElementsAre("t1"));
    // This single message is unread while the channel's count is 5, so the count is stored on its
    // own and isn't a tally of the flagged messages.
    EXPECT_TRUE(study[0].unread);
    EXPECT_TRUE(messages_of(*source, t::kStudy, t::kReferences).empty());
}

TEST(ExampleDataTest, EveryDemoMessageHasADisplayTimeAndNoSourceExtras) {
    const auto source = build_example_data();
    // regex_match needs the whole text to fit: either a bare time such as 20:41, or some text
    // without a comma followed by a comma, a space and the time.
    const std::regex time_form(R"((\d\d:\d\d)|([^,]+, \d\d:\d\d))");
    // Holds the rules that top-level messages and replies have in common; the rule about dates
    // differs between them and stays in the loops.
    const auto check = [&](const Message& m) {
        EXPECT_TRUE(std::regex_match(m.time, time_form)) << m.id << " " << m.time;
        EXPECT_FALSE(m.author_name) << m.id;
        EXPECT_EQ(m.send_state, SendState::Sent);
        for (const auto& r : m.reactions) EXPECT_FALSE(r.me) << m.id;
    };
    // Read once, so that each message is compared against the same day.
    const CalendarDate today = local_today();
    // The loop binds to a member of the returned snapshot, which keeps that temporary alive until
    // the loop ends.
    for (const auto& server : snapshot_of(*source).servers) {
        for (const auto& channel : server.channels) {
            const auto messages = source->messages(server.id, channel.id).value();
            for (const auto& m : messages) {
                check(m);
                // The day its separator shows is the day its time text names.
                EXPECT_EQ(m.date, written_on(m.time, today)) << m.id;
                for (const auto& reply : m.replies) {
                    check(reply);
                    // Only a top-level message can carry a date; a reply has just its time text.
                    EXPECT_FALSE(reply.date) << reply.id;
                }
            }
        }
    }
}

// A weekday word means the latest such day strictly before today, one to seven days back: on
// Tuesday 10 March the Friday word gives 6 March, and on Friday 6 March it gives 27 February. The
// word for yesterday has to cross month and year ends: 1 March 2026 gives 28 February, and 1
// January 2026 gives 31 December 2025.
TEST(ExampleDataTest, ATimeTextsDayWordNamesTheDayBeforeToday) {
    struct Case {
        CalendarDate today;
        std::string time;
        // Unset when the text has no day word, as with a bare time or an empty text.
        std::optional<CalendarDate> written;
    };
    const std::string yesterday(t::kYesterday);
    const std::string friday(t::kFriday);
    const std::string sunday(t::kSunday);
    // 2026-03-06 is a Friday, 2026-03-08 a Sunday.
    const Case cases[] = {
        {{2026, 3, 7}, "23:10", std::nullopt},  // today's
        {{2026, 3, 7}, "", std::nullopt},
        {{2026, 3, 1}, yesterday + ", 23:10", CalendarDate{2026, 2, 28}},
        {{2026, 1, 1}, yesterday + ", 08:00", CalendarDate{2025, 12, 31}},
        {{2026, 3, 7}, friday + ", 19:00", CalendarDate{2026, 3, 6}},
        {{2026, 3, 6}, friday + ", 19:00", CalendarDate{2026, 2, 27}},  // on a Friday: the Friday before
        {{2026, 3, 10}, friday + ", 19:00", CalendarDate{2026, 3, 6}},
        {{2026, 3, 9}, sunday + ", 12:15", CalendarDate{2026, 3, 8}},
        {{2026, 3, 8}, sunday + ", 12:15", CalendarDate{2026, 3, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(written_on(c.time, c.today), c.written)
            << c.time << " on " << c.today.day << "/" << c.today.month;
    }
}

TEST(ExampleDataTest, GeneratedMessagesMatchTheirKnownValues) {
    // Joins the picked sentences with single spaces and none in front of the first, so a golden
    // entry needs only indexes: {1, 13} is sentence 1, a space, then sentence 13.
    const auto sentences = [](std::initializer_list<std::size_t> picks) {
        std::string text;
        for (const auto i : picks) text += (text.empty() ? "" : " ") + std::string(t::kSampleSentences[i]);
        return text;
    };
    const auto messages = generate_sample_messages(10000);
    // Fatal, since index 9999 is read below.
    ASSERT_EQ(messages.size(), 10000u);
    // Samples the generator's output at the start, close to it and at the very end. A change in
    // how it picks times, sentences or authors can shift these values.
    struct Golden {
        std::size_t index;
        std::string_view time;
        std::string text;
        std::string_view author;
    };
    const Golden golden[] = {
        {0, "09:00", sentences({16}), "sample-1"},
        {3, "09:05", sentences({1, 13}), "sample-2"},
        {9999, "09:44", sentences({18, 22}), "sample-2"},
    };
    for (const auto& g : golden) {
        const auto& m = messages[g.index];
        // Ids count from zero, so the message at index 3 is h3.
        EXPECT_EQ(m.id.text(), "h" + std::to_string(g.index));
        EXPECT_EQ(m.time, g.time) << g.index;
        EXPECT_EQ(m.text, g.text) << g.index;
        EXPECT_EQ(m.author.text(), g.author) << g.index;
        EXPECT_TRUE(m.reactions.empty() && m.replies.empty() && !m.unread);
    }
    const auto shorter = generate_sample_messages(250);
    // A shorter run must equal the start of a longer one, so a message depends on its index and
    // not on the requested total. std::equal takes its length from the first range, hence the
    // shorter list goes first.
    EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), messages.begin()));
}

TEST(ExampleDataTest, ManyMessagesReplaceTheFirstChannelAndAddTwelvePeople) {
    const auto source = example_with_messages(40);
    const auto snapshot = snapshot_of(*source);
    // Nine demo people, the user included, then the twelve sample people appended after them.
    ASSERT_EQ(snapshot.people.size(), 9u + 12u);
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(snapshot.people[9 + i].id.text(), "sample-" + std::to_string(i));
        EXPECT_EQ(snapshot.people[9 + i].name, t::kSampleNames[i]);
    }
    for (const auto& server : snapshot.servers) {
        // The sample people exist in the people list alone; no server counts them as members.
        for (const auto& id : server.members) EXPECT_FALSE(id.text().starts_with("sample-"));
    }
    const auto general = messages_of(*source, t::kGaming, t::kGamingGeneral);
    // A second run of the generator has to give an equal list, which holds only while generation
    // is repeatable.
    EXPECT_EQ(general, generate_sample_messages(40));
    EXPECT_THAT(ids_of(messages_of(*source, t::kGaming, t::kClips)), ElementsAre("c1", "c2"));

    // Zero is a valid count: the channel becomes empty instead of falling back to its demo
    // messages, and the twelve people are still added, 9 + 12 = 21.
    EXPECT_TRUE(messages_of(*example_with_messages(0), t::kGaming, t::kGamingGeneral).empty());
    EXPECT_EQ(snapshot_of(*example_with_messages(0)).people.size(), 21u);
}

TEST(ExampleDataTest, ManyMessagesKeepEveryChangeMadeToThem) {
    const ServerId server(t::kGaming.id);
    const ChannelId general(t::kGamingGeneral.name);
    const auto source = example_with_messages(40);
    // A local model of the channel. The reaction and the first send below are applied to it as
    // well as to the source, so comparing full lists also reveals side effects on other messages.
    auto expected = generate_sample_messages(40);

    auto activity = source->threads().value();
    // threads() covers the whole demo, so the entries of other channels are removed before
    // counting.
    std::erase_if(activity,
                  [&](const ThreadActivity& a) { return a.server != server || a.channel != general; });
    ASSERT_EQ(activity.size(), 1u) << "no mention or thread among generated messages";
    EXPECT_EQ(activity[0].text, expected.back().text) << "the unread entry shows the last one";

    ASSERT_TRUE(source->react(server, general, MessageId("h3"), "+1", true));
    expected[3].set_reaction("+1", true);
    EXPECT_EQ(messages_of(*source, t::kGaming, t::kGamingGeneral), expected);

    const auto sent = source->send_message(server, general, NewMessage{"oi", std::nullopt, std::nullopt});
    ASSERT_TRUE(sent);
    // Adds the message that the source returned, so the test needn't predict its id.
    expected.push_back(*sent);
    EXPECT_EQ(messages_of(*source, t::kGaming, t::kGamingGeneral), expected);
    EXPECT_EQ(
        source->send_message(server, general, NewMessage{"fio", std::nullopt, MessageId("h7")}).value().text,
        "fio");
    // The thread reply goes under its root h7, at index 7, rather than to the end of the channel.
    EXPECT_EQ(messages_of(*source, t::kGaming, t::kGamingGeneral)[7].replies.size(), 1u);
}

TEST(ExampleDataTest, WithoutServersOnlyTheUserRemains) {
    const auto source = example_without_servers();
    const auto snapshot = snapshot_of(*source);
    ASSERT_EQ(snapshot.people.size(), 1u);
    EXPECT_EQ(snapshot.people[0].id, PersonId("voce"));
    EXPECT_TRUE(snapshot.servers.empty());
    EXPECT_EQ(snapshot.me, PersonId("voce"));
    // Asking for a channel of a server that doesn't exist succeeds with an empty list, unlike
    // join_room and mark_read, which report not found.
    EXPECT_TRUE(messages_of(*source, t::kGaming, t::kGamingGeneral).empty());
    EXPECT_TRUE(source->threads().value().empty());
}

}  // namespace
}  // namespace core_guilds
