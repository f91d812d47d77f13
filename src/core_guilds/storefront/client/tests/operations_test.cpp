// Each operation's method, target and body, and what it makes of the answer.
#include <gtest/gtest.h>

#include <functional>

#include "core_guilds/storefront/client/tests/loopback_api.h"
#include "core_guilds/storefront/tests/read_outcome.h"

namespace core_guilds::storefront::client {
namespace {

using loopback_server::Answer;
using storefront::testing::recorded_body;
using testing::client_of;
using testing::error_body;

// The four UTF-8 bytes of U+1F44D. The path encoder works byte by byte, so this one character
// becomes the four escapes "%F0%9F%91%8D" in a target.
constexpr std::string_view kThumbsUp = "\xF0\x9F\x91\x8D";

// Runs a table against one server: a row sets its answer, makes its call, and the last request
// recorded is then compared with the row. Targets are compared undecoded, so the two ways of
// escaping show: a space is "+" in the query ("d e" → "d+e") but "%20" in the path ("ch 1" →
// "ch%201").
TEST(OperationsTest, EachOperationSendsItsMethodTargetAndBody) {
    loopback_server::Server server;
    const auto client = client_of(server).with_token("t");
    using Call = std::function<bool(const StorefrontClient&)>;
    const struct {
        const char* what;
        // The rows wrap their results in bool(...) because the operations return different
        // ApiResult types and std::expected converts to bool only explicitly; this lets them share
        // one signature.
        Call call;
        std::string method;
        std::string target;
        // Compared byte for byte, so the order of the JSON keys matters as well as their values.
        std::string body;    // the request's body; empty: none
        std::string answer;  // the body answered
        // Stands last so that rows answered with a plain 200 can leave it out; both 200 and 204
        // must count as success for the operations that return no record.
        int status = 200;
    } cases[] = {
        {"first page of guilds", [](auto& c) { return bool(c.list_guilds(50, std::nullopt)); }, "GET",
         "/v1/storefront/guilds?limit=50", "", recorded_body("get_guilds.json")},
        {"a later page, limit then cursor", [](auto& c) { return bool(c.list_guilds(-1, "a&b=c+d e")); },
         "GET", "/v1/storefront/guilds?limit=-1&cursor=a%26b%3Dc%2Bd+e", "",
         recorded_body("get_guilds.json")},
        {"an empty cursor", [](auto& c) { return bool(c.list_guilds(5, "")); }, "GET",
         "/v1/storefront/guilds?limit=5&cursor=", "", recorded_body("get_guilds.json")},
        {"profile", [](auto& c) { return bool(c.profile()); }, "GET", "/v1/storefront/profile", "",
         recorded_body("get_profile.json")},
        {"an id with / and ? stays one segment", [](auto& c) { return bool(c.guild("g/1?x")); }, "GET",
         "/v1/storefront/guilds/g%2F1%3Fx", "", recorded_body("get_guild_detail.json")},
        {"an empty id leaves an empty segment", [](auto& c) { return bool(c.voice_states("")); }, "GET",
         "/v1/storefront/guilds//voice-states", "", recorded_body("get_voice_states.json")},
        {"voice token with neither key", [](auto& c) { return bool(c.voice_token("g-1", {})); }, "POST",
         "/v1/storefront/guilds/g-1/token", "{}", recorded_body("post_guild_token.json")},
        {"voice token with both keys",
         [](auto& c) { return bool(c.voice_token("g-1", {.client = "desktop", .channel_id = ""})); }, "POST",
         "/v1/storefront/guilds/g-1/token", R"({"client":"desktop","channelId":""})",
         recorded_body("post_guild_token.json")},
        {"followed threads", [](auto& c) { return bool(c.threads(50, std::nullopt, "g-1")); }, "GET",
         "/v1/storefront/guilds/g-1/threads?limit=50", "", recorded_body("get_followed_threads.json")},
        {"messages", [](auto& c) { return bool(c.messages(100, "cur", "g-1", "ch 1")); }, "GET",
         "/v1/storefront/guilds/g-1/channels/ch%201/messages?limit=100&cursor=cur", "",
         recorded_body("get_channel_messages.json")},
        {"a message without a reply",
         [](auto& c) { return bool(c.send_message("g-1", "ch-1", {.content = " hi \"there\"\n"})); }, "POST",
         "/v1/storefront/guilds/g-1/channels/ch-1/messages", R"({"content":" hi \"there\"\n"})",
         recorded_body("post_channel_message.json")},
        {"a message with a reply",
         [](auto& c) { return bool(c.send_message("g-1", "ch-1", {.content = "x", .reply_to_id = "m-9"})); },
         "POST", "/v1/storefront/guilds/g-1/channels/ch-1/messages", R"({"content":"x","replyToId":"m-9"})",
         recorded_body("post_channel_message.json")},
        {"a thread", [](auto& c) { return bool(c.thread(100, std::nullopt, "g-1", "ch-1", "msg-10")); },
         "GET", "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread?limit=100", "",
         recorded_body("get_thread.json")},
        {"a thread reply with content alone",
         [](auto& c) { return bool(c.reply_in_thread("g-1", "ch-1", "msg-10", {.content = "x"})); }, "POST",
         "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread", R"({"content":"x"})",
         recorded_body("post_thread_reply.json")},
        {"a thread reply with the flag false",
         [](auto& c) {
             // A flag set to false is written into the body, while the row before leaves it unset
             // and sends no such key: false and absent make different requests.
             return bool(
                 c.reply_in_thread("g-1", "ch-1", "msg-10",
                                   {.content = "x", .also_in_channel = false, .reply_to_id = "msg-12"}));
         },
         "POST", "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread",
         R"({"content":"x","alsoInChannel":false,"replyToId":"msg-12"})",
         recorded_body("post_thread_reply.json")},
        {"the thumbs-up key as four %XX",
         [](auto& c) { return bool(c.add_reaction("g-1", "ch-1", "msg-1", kThumbsUp)); }, "PUT",
         "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-1/reactions/%F0%9F%91%8D", "", "", 204},
        {"a reaction taken away",
         [](auto& c) { return bool(c.remove_reaction("g-1", "ch-1", "msg-1", kThumbsUp)); }, "DELETE",
         "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-1/reactions/%F0%9F%91%8D", "", "", 200},
        {"a read mark answered with garbage",
         [](auto& c) { return bool(c.mark_read("g-1", "ch-1", {.last_read_message_id = "msg-22"})); }, "PUT",
         "/v1/storefront/guilds/g-1/channels/ch-1/read", R"({"lastReadMessageId":"msg-22"})", "<<not json",
         200},
    };
    for (const auto& c : cases) {
        // Answers are registered by path alone. Without a "?" find gives npos and substr keeps the
        // whole target; the id "g/1?x" is not cut, because its "?" is already "%3F" here.
        const std::string path = c.target.substr(0, c.target.find('?'));
        // Rows that share a method and a path, such as the three guild lists, also share their
        // answer, so a new row on a known path should keep to that or get a path of its own.
        server.on(c.method, path, {.status = c.status, .body = c.answer});
        EXPECT_TRUE(c.call(client)) << c.what;
        const auto requests = server.requests();
        // back() on an empty list is undefined, so the test stops here instead of going on to the
        // comparisons.
        ASSERT_FALSE(requests.empty()) << c.what << ": nothing reached the server";
        const auto seen = requests.back();
        EXPECT_EQ(seen.method, c.method) << c.what;
        EXPECT_EQ(seen.target, c.target) << c.what;
        EXPECT_EQ(seen.body, c.body) << c.what;
        // The header must be there exactly when a body is. A voice token request with neither key
        // still sends "{}", which counts as a body and needs the type.
        EXPECT_EQ(seen.has_header("Content-Type"), !c.body.empty()) << c.what;
        if (!c.body.empty()) {
            EXPECT_EQ(seen.header("Content-Type"), "application/json") << c.what;
        }
    }
}

// Looks at the cursor after the server has decoded it, where the table above looks at the raw
// target. The text holds the characters with a meaning of their own in a query, and ends in a lone
// "%" that would be a broken escape if it went out as it is.
TEST(OperationsTest, ACursorArrivesUnchanged) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/guilds", {.body = recorded_body("get_guilds.json")});
    const std::string cursor = "a&b=c+d e%";
    ASSERT_TRUE(client_of(server).list_guilds(50, cursor));
    const auto seen = server.requests().back();
    // An unescaped "&" would end the value at "a" and start another pair. The assertion also
    // guards the next line, which dereferences what find returns.
    ASSERT_EQ(seen.params.count("cursor"), 1u);
    EXPECT_EQ(seen.params.find("cursor")->second, cursor);
    EXPECT_EQ(seen.params.find("limit")->second, "50");
}

// These operations return no record, so the status alone decides: 404 fails and 204 without a body
// succeeds. The failure still carries the code and message read from the error body.
TEST(OperationsTest, BodilessOperationsFailOnlyOutsideTheSuccessRange) {
    loopback_server::Server server;
    const std::string read_path = "/v1/storefront/guilds/g/channels/c/read";
    server.on("PUT", read_path, {.status = 404, .body = error_body("CHANNEL_NOT_FOUND", "gone")});
    const auto marked = client_of(server).mark_read("g", "c", {.last_read_message_id = "m"});
    ASSERT_FALSE(marked);
    EXPECT_EQ(marked.error().display(), "the API answered 404 CHANNEL_NOT_FOUND: gone");

    server.on("DELETE", "/v1/storefront/guilds/g/channels/c/messages/m/reactions/k", {.status = 204});
    EXPECT_TRUE(client_of(server).remove_reaction("g", "c", "m", "k"));
}

// The bytes FF and FE never occur in UTF-8, so the content cannot become JSON text. The call
// reports this as Transport, the same kind as a failed connection, although nothing was sent.
TEST(OperationsTest, ContentThatIsNotUtf8CannotBeSent) {
    loopback_server::Server server;
    const auto sent = client_of(server).send_message("g", "c", {.content = "\xFF\xFE"});
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().kind(), ApiError::Kind::Transport);
    EXPECT_EQ(server.arrived(), 0u);
}

}  // namespace
}  // namespace core_guilds::storefront::client
