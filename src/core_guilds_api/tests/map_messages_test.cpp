// API messages as the views see them, and mentions on their way out.
#include "core_guilds_api/map_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace core_guilds_api {
namespace {

using core_guilds::CalendarDate;
using core_guilds::Message;
using core_guilds::MessageReaction;

// The person is c0 here, named "Me Too" by the account. Two members go by "Dan"; b2 and e6 by their
// usernames alone, and f7 by nothing.
const GuildDirectory& directory() {
    // Built once at the first call and kept until the program ends, so the reference handed out
    // stays valid for every test. The tests share it and must not depend on changing it.
    static const auto made =
        GuildDirectory::build(Guild{.id = "g",
                                    .name = "G",
                                    .current_member_id = "c0",
                                    .members = {{.id = "c0", .name = "Server Me", .username = "Server Me"},
                                                {.id = "a1f", .name = "Lia", .username = "lia_f"},
                                                {.id = "b2", .name = std::nullopt, .username = "Lia Reis"},
                                                {.id = "d4", .name = "Dan", .username = "dan4"},
                                                {.id = "d5", .name = "Dan", .username = "dan5"},
                                                {.id = "e6", .name = std::nullopt, .username = "Lia Reis Jr"},
                                                {.id = "f7", .name = std::nullopt, .username = ""}},
                                    .channels = {}},
                              "Me Too");
    return *made;
}

// The default name "Someone" differs from what the directory calls any member. A test that expects
// "Someone" thereby shows that the name came from the message's author and not from the directory.
Author author(std::string member_id, std::optional<std::string> name = "Someone",
              std::string username = "someone") {
    return {std::move(member_id), std::move(name), std::move(username)};
}

// Passing std::nullopt gives a message without an author, which is not the same as leaving the
// argument out: that makes a1f the author.
WireMessage wire(std::string id, std::optional<Author> by = author("a1f")) {
    WireMessage m;
    m.id = std::move(id);
    m.channel_id = "ch";
    m.content = "hello";
    m.author = std::move(by);
    // A valid time, so tests about other fields don't run into the handling of unreadable times.
    m.created_at = "2024-03-01T12:00:00Z";
    return m;
}

// Turns messages into their ids in list order, so one comparison checks both which messages are
// there and how they are sorted.
std::vector<std::string> ids(const std::vector<Message>& messages) {
    std::vector<std::string> out;
    for (const auto& m : messages) out.push_back(m.id.text());
    return out;
}

const ReplyProvider kNoReplies = [](std::string_view) { return std::vector<Message>{}; };

// Sets TZ for one test and puts the old one back.
class ZoneOverride {
public:
    explicit ZoneOverride(const char* zone) {
        // Copied into a string at once: the pointer from getenv may no longer hold the old value
        // after setenv has changed the variable.
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    // An unset TZ has to be unset again, because an empty value is a setting of its own. The
    // tzset() at the end makes the C library take up the restored zone; without it later tests
    // could still run in this one. TZ belongs to the whole process, so nothing else may read the
    // zone meanwhile.
    ~ZoneOverride() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // A copy would restore TZ a second time, possibly in the middle of another override.
    ZoneOverride(const ZoneOverride&) = delete;
    ZoneOverride& operator=(const ZoneOverride&) = delete;

private:
    // Absent when TZ wasn't set before.
    std::optional<std::string> old_;
};

struct TimeCase {
    const char* name;
    const char* created_at;
    // Seconds east of UTC, negative to the west; absent means the computer's own zone.
    UtcOffset offset;
    const char* time;
    // Absent together with an empty time when the text can't be read as a time.
    std::optional<CalendarDate> date;
};

// Takes a range of pointers so that tables of different lengths can share it. It returns nothing
// because gtest's ASSERT macros need a void function.
void expect_times(const TimeCase* begin, const TimeCase* end) {
    for (const auto* c = begin; c != end; ++c) {
        auto m = wire("m1");
        m.created_at = c->created_at;
        const auto mapped = map_message(m, directory(), c->offset);
        // A failure here leaves just this helper; the calling test goes on with its next block.
        ASSERT_TRUE(mapped) << c->name;
        EXPECT_EQ(mapped->time, c->time) << c->name;
        EXPECT_EQ(mapped->date, c->date) << c->name;
    }
}

TEST(MapMessagesTest, TimesAndDatesInAFixedZone) {
    // The offset is applied to the instant, and the date follows: 23:30 UTC plus 3600 seconds is
    // 00:30 of the next day. Where the text has its own offset, that is taken off first, so
    // 00:30+01:00 is 23:30 UTC of the day before. An offset of 60 is one minute, enough to carry
    // 23:59:59 into the new year.
    const TimeCase cases[] = {
        {"an hour east crosses midnight", "2024-03-01T23:30:00Z", 3600, "00:30", CalendarDate{2024, 3, 2}},
        {"an hour west stays", "2024-03-01T23:30:00Z", -3600, "22:30", CalendarDate{2024, 3, 1}},
        {"the text's own offset counts", "2024-03-02T00:30:00+01:00", 0, "23:30", CalendarDate{2024, 3, 1}},
        {"west back over a leap day", "2024-03-01T00:30:00Z", -3600, "23:30", CalendarDate{2024, 2, 29}},
        {"seconds and fraction are cut, not rounded", "2024-12-31T23:59:59.999Z", 0, "23:59",
         CalendarDate{2024, 12, 31}},
        {"east into the next year", "2024-12-31T23:59:59Z", 60, "00:00", CalendarDate{2025, 1, 1}},
        {"west out of year 0", "0000-01-01T00:10:00Z", -3600, "23:10", CalendarDate{-1, 12, 31}},
        {"not a time at all", "yesterday", 0, "", std::nullopt},
        {"empty", "", 3600, "", std::nullopt},
        {"a date that doesn't exist", "2023-02-29T10:00:00Z", 0, "", std::nullopt},
    };
    expect_times(std::begin(cases), std::end(cases));
}

TEST(MapMessagesTest, WithoutAFixedZoneTheComputersZoneAtThatInstant) {
    {
        // The rules stand in the string itself, so no zone files are needed. POSIX counts
        // westwards, hence "-1" for one hour east; summer time runs from the last Sunday of March
        // to the last Sunday of October. The block ends the override before the next zone is set.
        const ZoneOverride zone("CET-1CEST,M3.5.0,M10.5.0/3");
        const TimeCase cases[] = {
            {"winter", "2024-01-15T12:00:00Z", std::nullopt, "13:00", CalendarDate{2024, 1, 15}},
            {"summer time", "2024-07-15T12:00:00Z", std::nullopt, "14:00", CalendarDate{2024, 7, 15}},
            {"summer evening into the next day", "2024-07-15T22:30:00Z", std::nullopt, "00:30",
             CalendarDate{2024, 7, 16}},
            {"a fixed zone wins", "2024-07-15T12:00:00Z", -3600, "11:00", CalendarDate{2024, 7, 15}},
        };
        expect_times(std::begin(cases), std::end(cases));
    }
    {
        // A second zone in the same process shows that the zone isn't remembered from the first
        // use. 12:00+02:00 is 10:00 UTC.
        const ZoneOverride zone("UTC0");
        const TimeCase utc[] = {
            {"utc", "2024-07-15T12:00:00+02:00", std::nullopt, "10:00", CalendarDate{2024, 7, 15}}};
        expect_times(std::begin(utc), std::end(utc));
    }
}

TEST(MapMessagesTest, MentionTokensOfKnownMembersBecomeNamesAndTheRestStays) {
    // A token is replaced when it is complete and its id is a known member; otherwise its
    // characters stay as they were. In "<@<@a1f>" the first "<@" opens nothing and remains as
    // text, and the search still finds the token that starts inside it. The own member c0 is shown
    // by the account's name, "Me Too", not by "Server Me".
    const struct {
        const char* content;
        const char* text;
    } cases[] = {
        {"hi <@a1f> and <@c0>!", "hi @Lia and @Me Too!"},
        {"<@A1F-0>", "<@A1F-0>"},  // valid form, unknown member
        {"<@b9> is new", "<@b9> is new"},
        {"<@a1g>", "<@a1g>"},
        {"<@>", "<@>"},
        {"<@a1f", "<@a1f"},
        {"<@<@a1f>", "<@@Lia"},
        {"<@ a1f>", "<@ a1f>"},
        {"a1f> <@d4><@a1f>", "a1f> @Dan@Lia"},
        {"<@a1f>>", "@Lia>"},
        {"no tokens", "no tokens"},
        {"", ""},
    };
    for (const auto& c : cases) {
        auto m = wire("m1");
        m.content = c.content;
        // Dereferenced without a check because a message that isn't deleted always maps to one,
        // even with an empty text.
        EXPECT_EQ(map_message(m, directory(), 0)->text, c.text) << c.content;
    }
}

TEST(MapMessagesTest, AuthorsNamesAndMentionsOfThePerson) {
    // The person is mentioned by their exact member id in the list or by a mention of everyone;
    // "C0" is not "c0". Their own messages never count, even when they name everyone. Without an
    // author the message still can mention them, and the author's id is then empty while the name
    // is absent.
    const struct {
        const char* name;
        std::optional<Author> author;
        std::vector<std::string> mentions;
        bool everyone;
        const char* person;
        std::optional<std::string> author_name;
        bool mentions_me;
    } cases[] = {
        {"someone else", author("a1f", "  Lia Fox \t"), {}, false, "a1f", "Lia Fox", false},
        {"blank name", author("a1f", " \u3000 ", "lia_f"), {"c0"}, false, "a1f", "lia_f", true},
        {"no name, username untrimmed",
         author("a1f", std::nullopt, " lia "),
         {"d4", "c0"},
         false,
         "a1f",
         " lia ",
         true},
        {"another member mentioned", author("a1f"), {"d4", "C0"}, false, "a1f", "Someone", false},
        {"everyone", author("d4"), {}, true, "d4", "Someone", true},
        {"the person's own", author("c0", "Server Me"), {"c0"}, true, "own", "Server Me", false},
        {"no author", std::nullopt, {}, true, "", std::nullopt, true},
        {"no author, no mention", std::nullopt, {"d4"}, false, "", std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto m = wire("m1", c.author);
        m.mentions = c.mentions;
        m.mentions_everyone = c.everyone;
        const auto mapped = map_message(m, directory(), 0);
        ASSERT_TRUE(mapped) << c.name;
        EXPECT_EQ(mapped->author.text(), c.person) << c.name;
        EXPECT_EQ(mapped->author_name, c.author_name) << c.name;
        EXPECT_EQ(mapped->mentions_me, c.mentions_me) << c.name;
        // A single message is mapped as read; the unread mark comes from the page's budget.
        EXPECT_FALSE(mapped->unread) << c.name;
    }
}

TEST(MapMessagesTest, QuotesEditsAndReactions) {
    auto m = wire("m1");
    m.reply_to = Quote{"m0"};
    // Being edited depends on the field being present, not on its text being a readable time.
    m.edited_at = "not even a time";
    m.thread = ThreadSummary{3, "2024-03-01T12:05:00Z"};
    // Counts of zero or less drop the reaction, even one marked as the person's own. Larger ones
    // are clamped to 32 bits: 9,000,000,000 becomes 4,294,967,295, and exactly that number passes
    // unchanged. The order of the rest is kept.
    m.reactions = {{"👍", 2, true},
                   {"x", 0, true},
                   {"y", -1, false},
                   {"big", 9'000'000'000, false},
                   {"edge", 4'294'967'295, false},
                   {"one", 1, false}};
    const auto mapped = map_message(m, directory(), 0);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->id.text(), "m1");
    EXPECT_EQ(mapped->reply_to, core_guilds::MessageId("m0"));
    EXPECT_TRUE(mapped->edited);
    // The summary speaks of 3 replies, but map_message() has no provider to fetch them from, so
    // the list stays empty.
    EXPECT_TRUE(mapped->replies.empty());
    EXPECT_EQ(mapped->reactions, (std::vector<MessageReaction>{{"👍", 2, true},
                                                               {"big", 4'294'967'295, false},
                                                               {"edge", 4'294'967'295, false},
                                                               {"one", 1, false}}));

    const auto plain = map_message(wire("m2"), directory(), 0);
    EXPECT_FALSE(plain->reply_to);
    EXPECT_FALSE(plain->edited);
    EXPECT_TRUE(plain->reactions.empty());
}

TEST(MapMessagesTest, DeletedMessagesReachNoList) {
    auto gone = wire("gone");
    gone.deleted = true;
    // With a thread on it, the deleted message would make the page ask for replies if it weren't
    // dropped before that step.
    gone.thread = ThreadSummary{1, "t"};
    EXPECT_FALSE(map_message(gone, directory(), 0));

    int asked = 0;
    const ReplyProvider count_asks = [&](std::string_view) {
        ++asked;
        return std::vector<Message>{};
    };
    // Pages come newest first and leave oldest first. The provider's counter must still be 0
    // afterwards, as neither of the remaining messages has a thread.
    EXPECT_EQ(ids(map_message_page({wire("m2"), gone, wire("m1")}, directory(), 0, 5, count_asks)),
              (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(ids(map_reply_list({gone, wire("r2"), gone, wire("r1")}, directory(), 0)),
              (std::vector<std::string>{"r1", "r2"}));
}

TEST(MapMessagesTest, UnreadBudgetFallsOnTheNewestMessagesOfOthers) {
    // Newest first, as the page arrives. With a budget of 2 the marks go to m5 and m3: the
    // person's own m4 is passed over and uses up nothing. A budget beyond the messages of others,
    // such as 100, marks all of those and has no further effect.
    const auto page = std::vector<WireMessage>{wire("m5"), wire("m4", author("c0")), wire("m3"),
                                               wire("m2", std::nullopt), wire("m1")};
    const struct {
        std::uint32_t budget;
        std::vector<std::string> unread;
    } cases[] = {
        {0, {}},
        {1, {"m5"}},
        {2, {"m3", "m5"}},
        {3, {"m2", "m3", "m5"}},  // no author counts as someone else
        {4, {"m1", "m2", "m3", "m5"}},
        {100, {"m1", "m2", "m3", "m5"}},
    };
    for (const auto& c : cases) {
        const auto mapped = map_message_page(page, directory(), 0, c.budget, kNoReplies);
        // The budget changes marks only; the messages and their order are the same in each case.
        ASSERT_EQ(ids(mapped), (std::vector<std::string>{"m1", "m2", "m3", "m4", "m5"})) << c.budget;
        std::vector<std::string> unread;
        for (const auto& m : mapped) {
            if (m.unread) unread.push_back(m.id.text());
        }
        EXPECT_EQ(unread, c.unread) << "budget " << c.budget;
    }
}

TEST(MapMessagesTest, ThreadRepliesComeFromTheProviderForRootsOnly) {
    auto root = wire("root");
    root.thread = ThreadSummary{2, "2024-03-01T12:05:00Z"};
    // A thread with a count of 0 is still a thread, so the provider is asked for it as well.
    auto empty_thread = wire("quiet");
    empty_thread.thread = ThreadSummary{0, ""};
    std::vector<std::string> asked;
    const ReplyProvider provider = [&](std::string_view id) {
        asked.emplace_back(id);
        std::vector<Message> replies;
        if (id == "root")
            replies = {Message("r1", "a1f", "12:01", "one"), Message("r2", "own", "12:02", "two")};
        return replies;
    };
    // The provider is asked in the order of the input, root before quiet, although the result is
    // turned round and has root last.
    const auto mapped = map_message_page({root, wire("plain"), empty_thread}, directory(), 0, 0, provider);
    EXPECT_EQ(asked, (std::vector<std::string>{"root", "quiet"}));
    ASSERT_EQ(ids(mapped), (std::vector<std::string>{"quiet", "plain", "root"}));
    // The replies are taken over in the order the provider gives them; they are not reversed like
    // the page.
    EXPECT_EQ(ids(mapped[2].replies), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_TRUE(mapped[1].replies.empty());

    // Replies arrive newest first too and are turned round, but no budget is passed, so none is
    // marked as unread.
    const auto replies = map_reply_list({wire("r2"), wire("r1", author("c0"))}, directory(), 0);
    ASSERT_EQ(ids(replies), (std::vector<std::string>{"r1", "r2"}));
    EXPECT_EQ(replies[0].author.text(), "own");
    EXPECT_FALSE(replies[0].unread || replies[1].unread);
}

TEST(MapMessagesTest, NamesThatNameOneMemberBecomeTokens) {
    // A name counts if its "@" doesn't follow a word character and the name itself ends where a
    // word ends; accented letters, digits and "_" belong to words, a dash doesn't. In "@Lia
    // Reisen" the name "Lia Reis" would end inside a word, so the shorter "Lia" is taken. Case
    // matters, and "Dan" stays text because it could be either of two members.
    const struct {
        const char* text;
        const char* sent;
    } cases[] = {
        {"@Lia Reis said so", "<@b2> said so"},
        {"@Lia, look", "<@a1f>, look"},
        {"@Lia", "<@a1f>"},
        {"@Lia Reis Jr.", "<@e6>."},
        {"@Lia Reisen", "<@a1f> Reisen"},  // the longest whole name wins
        {"@lia_f!", "<@a1f>!"},
        {"(@Lia)", "(<@a1f>)"},
        {"@Lia@Lia", "<@a1f>@Lia"},  // the second "@" follows a word character
        {"@Lia @Lia", "<@a1f> <@a1f>"},
        {"@Liana", "@Liana"},
        {"@lia", "@lia"},
        {"mail lia@Lia now", "mail lia@Lia now"},
        {"x_@Lia", "x_@Lia"},
        {"é@Lia", "é@Lia"},
        {"—@Lia", "—<@a1f>"},
        {"@Lia2", "@Lia2"},
        {"@Liaé", "@Liaé"},
        {"@Dan is two people", "@Dan is two people"},
        {"@Server Me", "<@c0>"},
        {"see you @ 5pm", "see you @ 5pm"},
        {"@", "@"},
        {"trailing @", "trailing @"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(encode_mentions(c.text, directory()), c.sent) << c.text;
}

// Counted, not timed: the names looked up for one "@" do not grow with the server.
TEST(MapMessagesTest, AMentionAmongAHundredThousandMembersLooksUpAFewNames) {
    // A directory of its own, so that the lookups counted below belong to this one text.
    Guild guild{.id = "g", .name = "G", .current_member_id = "c0", .members = {}, .channels = {}};
    for (int i = 0; i < 100'000; ++i) {
        guild.members.push_back({.id = "m" + std::to_string(i),
                                 .name = "Member " + std::to_string(i),
                                 .username = "u" + std::to_string(i)});
    }
    const auto big = GuildDirectory::build(guild, "Me");
    // Many ends of words follow the "@": only those up to the longest name are looked up.
    const std::string gap(300, ',');
    // The second mention uses a username, after 300 commas that each offer a possible end for the
    // first name.
    EXPECT_EQ(encode_mentions("hi @Member 99999" + gap + " and @u7!", *big),
              "hi <@m99999>" + gap + " and <@m7>!");
    // Two "@" signs, each allowed as many lookups as the longest name has bytes: "Member 99999"
    // has 12, so 24 in all. Trying every end in the gap would already take hundreds.
    EXPECT_LE(big->name_lookups(), 2 * big->longest_name());
}

TEST(MapMessagesTest, EncodedMentionsRenderBack) {
    // The way back gives the same member but not always the same words: "@Server Me" is sent as
    // <@c0>, which is shown as "@Me Too".
    auto m = wire("m1");
    m.content = encode_mentions("@Lia, meet @Server Me", directory());
    EXPECT_EQ(map_message(m, directory(), 0)->text, "@Lia, meet @Me Too");
}

}  // namespace
}  // namespace core_guilds_api
