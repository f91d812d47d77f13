// The storefront client as the source's backend, against a real HTTP server on loopback.
#include "core_guilds_api/client_backend.h"

#include <gtest/gtest.h>

#include <functional>

#include "core_guilds/storefront/tests/read_outcome.h"
#include "core_guilds_api/from_api_error.h"
#include "core_guilds_api/to_wire_record.h"
#include "loopback_server/server.h"

namespace core_guilds_api {
namespace {

using core_guilds::storefront::client::ClientLimits;
using core_guilds::storefront::client::StorefrontClient;
using core_guilds::storefront::testing::recorded_body;

// GoogleTest builds a new fixture object for each test, so answers registered on one test's server
// and the requests it has seen don't carry over into the next test.
class ClientBackendTest : public ::testing::Test {
protected:
    // Must stay declared above the backend: members are built in declaration order and the
    // backend's initializer reads this server's URL. Destruction runs the other way round, so the
    // server also outlives its client.
    loopback_server::Server server_;
    ClientBackend backend_{
        StorefrontClient::create(server_.url(), "ua",
                                 ClientLimits{.head_timeout = std::chrono::milliseconds(2000),
                                              .body_timeout = std::chrono::milliseconds(2000)})
            .with_token("tok")};

    // The last request's target and body.
    [[nodiscard]] std::pair<std::string, std::string> last() const {
        // Taking the last element needs at least one request to have arrived, so call this only
        // after a backend call. The request is copied, which keeps it valid after the list it came
        // from is gone.
        const auto seen = server_.requests().back();
        return {seen.method + " " + seen.target, seen.body};
    }
};

TEST_F(ClientBackendTest, EveryRecordedBodyReachesTheSourceAsItsWireRecord) {
    // Answers are registered by method and path alone. The request checked below carries a query
    // string and still finds this one.
    server_.on("GET", "/v1/storefront/guilds", {.body = recorded_body("get_guilds.json")});
    const auto page = backend_.list_guilds(std::nullopt);
    // An ASSERT ends the test here with the error's text, so the dereferences that follow never
    // touch a failed result.
    ASSERT_TRUE(page) << page.error().display();
    EXPECT_EQ(page->items, (std::vector<GuildItem>{{.id = "g-1"}, {.id = "g-2"}}));
    EXPECT_EQ(page->next_cursor, "Z3VpbGRzOjI=");
    // The caller gives no page size, so the 50 is supplied below this call. A missing cursor
    // leaves the parameter out instead of sending it empty.
    EXPECT_EQ(last().first, "GET /v1/storefront/guilds?limit=50");

    server_.on("GET", "/v1/storefront/guilds/g-1", {.body = recorded_body("get_guild_detail.json")});
    const auto guild = backend_.guild("g-1");
    ASSERT_TRUE(guild) << guild.error().display();
    EXPECT_EQ(guild->current_member_id, "m-1");
    // A member without a name arrives as nullopt, not as an empty string, so callers can tell when
    // to fall back to the username.
    EXPECT_EQ(guild->members.at(1), (Member{.id = "m-2", .name = std::nullopt, .username = "bruno"}));
    // The wire record keeps the values as they were sent: position stays -3 here and nothing is
    // clamped at this level.
    EXPECT_EQ(guild->channels.at(1), (GuildChannel{.id = "ch-2",
                                                   .kind = "VOICE",
                                                   .name = "Sala",
                                                   .topic = std::nullopt,
                                                   .position = -3,
                                                   .is_default_voice = true,
                                                   .unread_count = 0,
                                                   .mention_count = 0}));
    // Read field by field, the detail is the record its JSON value gives.
    const auto detail = StorefrontClient::read_guild(recorded_body("get_guild_detail.json"));
    ASSERT_TRUE(detail);
    // Two routes to the same record are compared: the one the backend returned and the one
    // converted from the client's own reading of the same body. A field handled by just one of
    // them would show up here.
    EXPECT_EQ(*guild, to_wire_record<Guild>(*detail).value());

    server_.on("GET", "/v1/storefront/guilds/g-1/voice-states",
               {.body = recorded_body("get_voice_states.json")});
    const auto voice = backend_.voice_states("g-1");
    ASSERT_TRUE(voice) << voice.error().display();
    EXPECT_TRUE(voice->available);
    EXPECT_EQ(voice->channels.at(0).members->size(), 2u);
    // A channel without a member list stays distinct from one with an empty list: nullopt here,
    // against two members in the channel before it.
    EXPECT_EQ(voice->channels.at(1).members, std::nullopt);

    server_.on("GET", "/v1/storefront/guilds/g-1/channels/ch-1/messages",
               {.body = recorded_body("get_channel_messages.json")});
    const auto messages = backend_.messages("g-1", "ch-1", 100, "c1");
    ASSERT_TRUE(messages) << messages.error().display();
    // Page size and cursor come straight from the arguments, 100 and "c1", in this order.
    EXPECT_EQ(last().first, "GET /v1/storefront/guilds/g-1/channels/ch-1/messages?limit=100&cursor=c1");
    const auto& first = messages->items.at(0);
    EXPECT_EQ(first.reply_to, Quote{.id = "msg-20"});
    EXPECT_EQ(first.author, (Author{.member_id = "m-1", .name = std::nullopt, .username = "ana.souza"}));
    // A negative count also passes through untouched, so whoever shows these numbers has to deal
    // with it.
    EXPECT_EQ(first.reactions.at(0).count, -1);

    server_.on("POST", "/v1/storefront/guilds/g-1/channels/ch-1/messages",
               {.body = recorded_body("post_channel_message.json")});
    const auto sent = backend_.send_message("g-1", "ch-1", "oi", std::nullopt);
    ASSERT_TRUE(sent) << sent.error().display();
    EXPECT_EQ(sent->id, "msg-30");
    // Without a quoted message the replyToId key is left out of the JSON altogether; it isn't sent
    // as null. The next call shows the key appearing once an id is given.
    EXPECT_EQ(last().second, R"({"content":"oi"})");
    ASSERT_TRUE(backend_.send_message("g-1", "ch-1", "oi", "msg-21"));
    EXPECT_EQ(last().second, R"({"content":"oi","replyToId":"msg-21"})");

    server_.on("GET", "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread",
               {.body = recorded_body("get_thread.json")});
    const auto thread = backend_.thread("g-1", "ch-1", "msg-10", 100);
    ASSERT_TRUE(thread) << thread.error().display();
    EXPECT_FALSE(thread->items.empty());
    // Unlike the lists of guilds and followed threads, a thread is read with the size its caller
    // asks for.
    EXPECT_EQ(last().first, "GET /v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread?limit=100");

    server_.on("POST", "/v1/storefront/guilds/g-1/channels/ch-1/messages/msg-10/thread",
               {.body = recorded_body("post_thread_reply.json")});
    // Replies to a thread go to their own path, and the root's id travels in that path, not in the
    // body. A replyToId in the body therefore quotes a message inside the thread.
    const auto reply = backend_.reply_in_thread("g-1", "ch-1", "msg-10", "Levo o bolo", std::nullopt);
    ASSERT_TRUE(reply) << reply.error().display();
    EXPECT_EQ(reply->id, "msg-13");
    EXPECT_EQ(last().second, R"({"content":"Levo o bolo"})");
    ASSERT_TRUE(backend_.reply_in_thread("g-1", "ch-1", "msg-10", "x", "msg-12"));
    EXPECT_EQ(last().second, R"({"content":"x","replyToId":"msg-12"})");

    server_.on("GET", "/v1/storefront/guilds/g-1/threads",
               {.body = recorded_body("get_followed_threads.json")});
    const auto followed = backend_.threads("g-1");
    ASSERT_TRUE(followed) << followed.error().display();
    EXPECT_EQ(followed->items.at(0).root.id, "msg-10");
    // Again no size was passed, so the limit of 50 is the one filled in below this call.
    EXPECT_EQ(last().first, "GET /v1/storefront/guilds/g-1/threads?limit=50");

    server_.on("POST", "/v1/storefront/guilds/g-1/token", {.body = recorded_body("post_guild_token.json")});
    const auto token = backend_.voice_token("g-1", "");
    ASSERT_TRUE(token) << token.error().display();
    EXPECT_EQ(*token, (VoiceToken{.token = "eyJhbGciOiJIUzI1NiJ9.c2FsYQ.sig",
                                  .url = "wss://voice.example.org",
                                  .identity = "m-1"}));
    // An empty channel id is still written as an empty string, in contrast to the optional
    // replyToId, which disappears when it isn't given.
    EXPECT_EQ(last().second, R"({"client":"desktop","channelId":""})");
}

TEST_F(ClientBackendTest, ReactionsAndReadMarksReadNoAnswer) {
    const std::string reaction = "/v1/storefront/guilds/g/channels/c/messages/m/reactions/ok";
    // Three successful statuses with bodies that can't be parsed: none at all, plain text and a
    // cut-off object. The calls succeed all the same, so the status alone must decide and the body
    // must not be decoded.
    server_.on("PUT", reaction, {.status = 204});
    server_.on("DELETE", reaction, {.status = 200, .body = "not json"});
    server_.on("PUT", "/v1/storefront/guilds/g/channels/c/read", {.status = 200, .body = "{"});
    // The last argument picks the method: true sends PUT and false sends DELETE, both to the same
    // path.
    EXPECT_TRUE(backend_.set_reaction("g", "c", "m", "ok", true));
    EXPECT_EQ(last().first, "PUT " + reaction);
    EXPECT_TRUE(backend_.set_reaction("g", "c", "m", "ok", false));
    EXPECT_EQ(last().first, "DELETE " + reaction);
    EXPECT_TRUE(backend_.mark_read("g", "c", "m-5"));
    EXPECT_EQ(last().second, R"({"lastReadMessageId":"m-5"})");
}

TEST_F(ClientBackendTest, FailuresComeBackUnchangedAndMapIntoSourceErrors) {
    server_.on("GET", "/v1/storefront/guilds/gone",
               {.status = 404, .body = R"({"error":{"code":"GONE","message":"no"}})"});
    server_.on("GET", "/v1/storefront/guilds/html",
               {.status = 502, .body = "<html></html>", .content_type = "text/html"});
    // Well-formed JSON whose name is a number where text is expected, so the request succeeds and
    // the decoding fails.
    server_.on("GET", "/v1/storefront/guilds/bad", {.body = R"({"id":"MARKER-4711","name":7})"});
    const auto gone = backend_.guild("gone");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().status(), 404);
    // The display text is built from the kind, the status, and the code and message found in the
    // error body.
    EXPECT_EQ(from_api_error(gone.error()).display(), "not found: 404 GONE: no");
    const auto html = backend_.guild("html");
    ASSERT_FALSE(html);
    // The HTML body holds no error object, so code and message are both empty. That leaves only
    // the separators after 502.
    EXPECT_EQ(from_api_error(html.error()).display(), "the source is unreachable: 502 : ");
    const auto bad = backend_.guild("bad");
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().kind(), ApiError::Kind::Decode);
    // The marker was the id in the rejected body. A decode error must not quote response content,
    // since its text may end up in logs or on screen.
    EXPECT_EQ(bad.error().display().find("MARKER"), std::string::npos) << bad.error().display();
    // Three calls, three requests: even the 502 is handed back after a single try.
    EXPECT_EQ(server_.arrived(), 3u) << "no retries";
}

}  // namespace
}  // namespace core_guilds_api
