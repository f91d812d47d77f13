// Wire records read from JSON values by their lenient rules.
#include "core_guilds_api/wire_read.h"

#include <gtest/gtest.h>

namespace core_guilds_api {
namespace {

using Json = nlohmann::ordered_json;

// "ok" or the failure's text.
template <WireRecord R>
std::string outcome(std::string_view text) {
    // Json::parse throws on malformed text, so each case has to be well-formed JSON; only the
    // reading of the parsed value is under test.
    const auto read = read_wire<R>(Json::parse(text));
    return read ? "ok" : read.error();
}

// Holds each key a channel requires, without the braces, so the text can be extended before it is
// closed.
constexpr std::string_view kChannel =
    R"("id":"c","kind":"TEXT","name":"n","position":1,"isDefaultVoice":false,"unreadCount":0,"mentionCount":0)";

// `extra` goes straight after the last pair, so it is either empty or starts with a comma, as in
// `,"topic":null`.
std::string channel(std::string_view extra) {
    return "{" + std::string(kChannel) + std::string(extra) + "}";
}

// Ends in a comma because another key always follows, if only the first one of the tail.
constexpr std::string_view kMessageHead = R"("id":"m","channelId":"c","content":"x","deleted":false,)";
// Also used alone by the case with null content, which needs a head of its own.
constexpr std::string_view kMessageTail =
    R"("mentions":[],"mentionsEveryone":false,"reactions":[],"createdAt":"2025-01-01T00:00:00Z")";

// `middle` is either empty or whole pairs with a trailing comma, such as `"author":null,`; without
// that comma the joined text would not parse.
std::string message(std::string_view middle) {
    return "{" + std::string(kMessageHead) + std::string(middle) + std::string(kMessageTail) + "}";
}

// Each row compares the full failure text, which pins the order of the checks too. Entries are
// read in the object's own order and missing keys are looked for only afterwards, so
// `{"deleted":"no"}` fails on the type of `deleted` although `id` is absent as well. When several
// keys are missing, the first in declared order is named. A failure inside a nested record or list
// element carries that inner record's name, not the outer one's.
TEST(WireReadTest, EdgeCasesReadOrFailByTheRules) {
    using Outcome = std::string (*)(std::string_view);
    // This count is 2^63 - 1, the largest i64. The parser keeps non-negative integers as unsigned,
    // so the reader compares with this limit before it casts; one more, as in a later row, is
    // refused.
    const std::string reaction_max = R"({"key":"k","count":9223372036854775807,"me":true})";
    const struct {
        const char* what;
        // A plain function pointer lets rows for different record types share one array, as the
        // instantiations of `outcome` have the same signature.
        Outcome read;
        std::string json;
        std::string expected;
    } cases[] = {
        {"extra keys are skipped", outcome<Guild>,
         R"({"id":"g","status":"ACTIVE","name":"n","roles":[1,{"x":null}],"currentMemberId":"m","members":[],)"
         R"("channels":[],"overwrites":null})",
         "ok"},
        {"nextCursor missing", outcome<GuildPage>, R"({"items":[]})", "ok"},
        {"nextCursor null", outcome<GuildPage>, R"({"items":[],"nextCursor":null})", "ok"},
        {"nextCursor a number", outcome<GuildPage>, R"({"items":[],"nextCursor":5})",
         "GuildPage.nextCursor: invalid type: integer, expected a string"},
        {"a channel without topic", outcome<GuildChannel>, channel(""), "ok"},
        {"a channel with topic null", outcome<GuildChannel>, channel(R"(,"topic":null)"), "ok"},
        {"a channel without position", outcome<GuildChannel>,
         R"({"id":"c","kind":"TEXT","name":"n","isDefaultVoice":false,"unreadCount":0,"mentionCount":0})",
         "GuildChannel: missing field `position`"},
        {"any kind, an empty one too", outcome<GuildChannel>,
         R"({"id":"c","kind":"","name":"n","position":1,"isDefaultVoice":false,"unreadCount":0,"mentionCount":0})",
         "ok"},
        {"a message with author null", outcome<WireMessage>, message(R"("author":null,)"), "ok"},
        {"a message with content null", outcome<WireMessage>,
         R"({"id":"m","channelId":"c","content":null,"deleted":false,)" + std::string(kMessageTail) + "}",
         "WireMessage.content: invalid type: null, expected a string"},
        {"a message with mentions null", outcome<WireMessage>,
         R"({"id":"m","channelId":"c","content":"x","deleted":false,"mentions":null})",
         "WireMessage.mentions: invalid type: null, expected a sequence"},
        {"a message without id and createdAt names id", outcome<WireMessage>,
         R"({"channelId":"c","content":"x","deleted":false,"mentions":[],"mentionsEveryone":false,"reactions":[]})",
         "WireMessage: missing field `id`"},
        {"a type failure comes before a missing key", outcome<WireMessage>, R"({"deleted":"no"})",
         "WireMessage.deleted: invalid type: string, expected a boolean"},
        {"a count of minus three", outcome<WireReaction>, R"({"key":"k","count":-3,"me":false})", "ok"},
        {"the largest count", outcome<WireReaction>, reaction_max, "ok"},
        {"a count of 2.5", outcome<WireReaction>, R"({"key":"k","count":2.5,"me":false})",
         "WireReaction.count: invalid type: floating point, expected i64"},
        {"a count of 2.0", outcome<WireReaction>, R"({"key":"k","count":2.0,"me":false})",
         "WireReaction.count: invalid type: floating point, expected i64"},
        {"a count one above i64", outcome<WireReaction>,
         R"({"key":"k","count":9223372036854775808,"me":false})",
         "WireReaction.count: number out of the i64 range"},
        {"a bad element fails its page", outcome<MessagePage>,
         "{\"items\":[" + message("") + R"(,{"id":"m2"}]})", "WireMessage: missing field `channelId`"},
        {"a followed root null fails the page", outcome<FollowedPage>,
         R"({"items":[{"root":null,"viewer":{"unreadCount":1}}],"nextCursor":null})",
         "Followed.root: invalid type: null, expected a map"},
        {"keys are case-sensitive", outcome<Quote>, R"({"ID":"m"})", "Quote: missing field `id`"},
        {"a record must be an object", outcome<VoiceToken>, R"(["t","u","i"])",
         "VoiceToken: invalid type: sequence, expected a map"},
        {"null is no record", outcome<Viewer>, "null", "Viewer: invalid type: null, expected a map"},
        {"a nested record must be an object", outcome<WireMessage>, message(R"("thread":[],)"),
         "WireMessage.thread: invalid type: sequence, expected a map"},
        {"a nested failure names its own record", outcome<WireMessage>,
         message(R"("thread":{"replyCount":1},)"), "ThreadSummary: missing field `lastReplyAt`"},
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rows after it.
    for (const auto& c : cases) EXPECT_EQ(c.read(c.json), c.expected) << c.what;
}

// A missing key leaves the member as the new record had it, null resets the optional, and `[]`
// fills it with an empty list.
TEST(WireReadTest, OptionalListsAndRecordsKeepAbsentApartFromEmpty) {
    const auto missing =
        read_wire<VoiceChannel>(Json::parse(R"({"channelId":"v","participantCount":0,"liveCount":0})"));
    const auto null = read_wire<VoiceChannel>(
        Json::parse(R"({"channelId":"v","participantCount":0,"liveCount":0,"members":null})"));
    const auto empty = read_wire<VoiceChannel>(
        Json::parse(R"({"channelId":"v","participantCount":0,"liveCount":0,"members":[]})"));
    // Ends the test here if a read failed, since the lines below dereference the results.
    ASSERT_TRUE(missing && null && empty);
    EXPECT_EQ(missing->members, std::nullopt);
    EXPECT_EQ(null->members, std::nullopt);
    EXPECT_EQ(empty->members, std::vector<VoiceMember>{});

    // The item has a `name` that the expected GuildItem below does not, so the comparison also
    // shows that unlisted keys are skipped inside list elements.
    const auto page =
        read_wire<GuildPage>(Json::parse(R"({"items":[{"id":"g","name":"x"}],"nextCursor":""})"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->next_cursor, "") << "an empty text is a present cursor";
    EXPECT_EQ(page->items, std::vector<GuildItem>{{.id = "g"}});

    // The table only shows that a negative count is accepted; this checks that -3 arrives
    // unchanged.
    const auto reaction = read_wire<WireReaction>(Json::parse(R"({"key":"k","count":-3,"me":true})"));
    ASSERT_TRUE(reaction);
    EXPECT_EQ(*reaction, (WireReaction{.key = "k", .count = -3, .me = true}));
}

// Failure texts are built from the record name, the declared key and the kind of the value. The
// marker therefore sits where input could leak: in a value read before the failure, in the value
// of the wrong type, in an unknown key and inside a list element.
TEST(WireReadTest, NoFailureTextQuotesAValue) {
    const std::string marker = "MARKER-4711";
    const std::string bodies[] = {
        R"({"id":"MARKER-4711","channelId":7})",
        R"({"id":"m","channelId":"c","content":"x","deleted":"MARKER-4711"})",
        R"({"MARKER-4711":1,"id":["MARKER-4711"]})",
        R"({"id":"m","channelId":"c","content":"x","deleted":false,"mentions":["a",{"MARKER-4711":1}]})",
    };
    for (const auto& body : bodies) {
        const auto read = read_wire<WireMessage>(Json::parse(body));
        // A body that reads successfully would have no error to inspect, so the test stops before
        // touching it.
        ASSERT_FALSE(read) << body;
        EXPECT_EQ(read.error().find(marker), std::string::npos) << read.error();
    }
}

}  // namespace
}  // namespace core_guilds_api
