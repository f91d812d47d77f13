/*
 * Checks the OAuth client against a local HTTP server that plays the issuer. Most tests set an
 * answer for the token or revoke path, call exchange_code, refresh or revoke, and compare the
 * tokens or the error's display text; others inspect the requests the server recorded. Closing is
 * tested with a request held open on a second thread. The final tests cover SessionError alone,
 * its texts and which errors end a login.
 */
#include "core_session/oauth_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "loopback_server/server.h"

namespace core_session {
namespace {

class OAuthClientTest : public ::testing::Test {
protected:
    // Must stay above oauth_, whose initializer already asks the server for its URL.
    loopback_server::Server server_;
    OAuthClient oauth_{server_.url(), server_.url("/v1/storefront"), "tavix", "com.penvor.tavix/0.1.0"};

    void answer(int status, std::string body, std::string type = "application/json") {
        server_.answer("/oauth/token", status, std::move(body), std::move(type));
    }
};

TEST_F(OAuthClientTest, AnswersBecomeTokensOrTheRightError) {
    // The body decides before the status: an "error" field makes it Refused, even with status 500.
    // Without one the text names only the status. A null description counts as absent, while an
    // empty one still prints "()".
    const struct {
        int status;
        std::string body, type, display;
    } cases[] = {
        {400, R"({"error":"invalid_grant"})", "application/json", "the server refused: invalid_grant"},
        {400, R"({"error":"invalid_request","error_description":"no code"})", "application/json",
         "the server refused: invalid_request (no code)"},
        {400, R"({"error":"invalid_request","error_description":""})", "application/json",
         "the server refused: invalid_request ()"},
        {400, R"({"error":"x","error_description":null,"other":1})", "application/json",
         "the server refused: x"},
        {500, R"({"error":"server_error"})", "application/json", "the server refused: server_error"},
        {401, "<html><body>no</body></html>", "text/html",
         "unexpected answer from the server: the server answered 401 Unauthorized"},
        {500, "", "text/plain",
         "unexpected answer from the server: the server answered 500 Internal Server Error"},
        {599, R"({"no":"error"})", "application/json",
         "unexpected answer from the server: the server answered 599 <unknown status code>"},
    };
    for (const auto& c : cases) {
        // A new server for each case keeps answers and recorded requests from mixing.
        loopback_server::Server server;
        server.answer("/oauth/token", c.status, c.body, c.type);
        const OAuthClient oauth(server.url(), "r", "tavix", "ua");
        const auto tokens = oauth.refresh("refresh-1");
        ASSERT_FALSE(tokens) << c.body;
        EXPECT_EQ(tokens.error().display(), c.display) << c.status << " " << c.body;
    }
}

TEST_F(OAuthClientTest, BadTokenAnswersAreUnexpectedWithoutAnyBodyByte) {
    const std::string secret = "SECRETVALUE";
    // In order: no access token, a negative lifetime, a fractional one, a repeated field, a string
    // where a number belongs, broken JSON, an array, and plain text. All come with status 200, so
    // only decoding can turn them down.
    const std::string bodies[] = {
        R"({"refresh_token":"SECRETVALUE","expires_in":60})",
        R"({"access_token":"SECRETVALUE","expires_in":-1})",
        R"({"access_token":"SECRETVALUE","expires_in":1.5})",
        R"({"access_token":"SECRETVALUE","access_token":"SECRETVALUE"})",
        R"({"access_token":"SECRETVALUE","expires_in":"SECRETVALUE"})",
        R"({"access_token":SECRETVALUE})",
        R"(["SECRETVALUE",null,true])",
        "SECRETVALUE",
    };
    for (const auto& body : bodies) {
        loopback_server::Server server;
        server.answer("/oauth/token", 200, body);
        const auto tokens = OAuthClient(server.url(), "r", "tavix", "ua").exchange_code("c", "v", "http://x");
        ASSERT_FALSE(tokens) << body;
        EXPECT_EQ(tokens.error().kind(), SessionError::Kind::Unexpected) << body;
        // Searches for the first six letters only, so a shortened copy of the value is caught too.
        EXPECT_EQ(tokens.error().display().find("SECRET"), std::string::npos) << tokens.error().display();
    }
}

TEST_F(OAuthClientTest, TokenAnswersDecodeWithOptionalFieldsAbsent) {
    // Null and missing mean the same for the optional fields. An empty access token is still
    // accepted, token_type is ignored, and spaces around the JSON do no harm.
    const struct {
        std::string body;
        TokenSet tokens;
    } cases[] = {
        {R"({"access_token":"a","refresh_token":"r","expires_in":3600,"scope":"s","token_type":"Bearer"})",
         {"a", "r", 3600, "s"}},
        {R"({"access_token":"","refresh_token":null,"expires_in":null,"scope":null})", {"", {}, {}, {}}},
        {R"( {"access_token":"a"} )", {"a", {}, {}, {}}},
    };
    for (const auto& c : cases) {
        loopback_server::Server server;
        server.answer("/oauth/token", 200, c.body);
        const auto tokens = OAuthClient(server.url(), "r", "tavix", "ua").refresh("x");
        ASSERT_TRUE(tokens) << tokens.error().display();
        EXPECT_EQ(*tokens, c.tokens) << c.body;
    }
}

TEST_F(OAuthClientTest, RequestsSendTheirFormFieldsInOrderAndNothingElse) {
    answer(200, R"({"access_token":"a"})");
    server_.answer("/oauth/revoke", 200, "");
    // The values hold a space, a slash and a plus, so the bodies below show form encoding at work:
    // "the code" becomes "the+code", "r/1" becomes "r%2F1" and "r+2" becomes "r%2B2".
    ASSERT_TRUE(oauth_.exchange_code("the code", "verifier", "http://127.0.0.1:5/callback"));
    ASSERT_TRUE(oauth_.refresh("r/1"));
    ASSERT_TRUE(oauth_.revoke("r+2"));
    const auto seen = server_.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].path, "/oauth/token");
    EXPECT_EQ(seen[0].body,
              "grant_type=authorization_code&client_id=tavix&code=the+code&code_verifier=verifier"
              "&redirect_uri=http%3A%2F%2F127.0.0.1%3A5%2Fcallback");
    EXPECT_EQ(seen[1].body, "grant_type=refresh_token&client_id=tavix&refresh_token=r%2F1");
    EXPECT_EQ(seen[2].path, "/oauth/revoke");
    EXPECT_EQ(seen[2].body, "token=r%2B2&client_id=tavix");
    // The client names itself by client_id in the form, so no request may carry an Authorization
    // header.
    for (const auto& request : seen) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("User-Agent"), "com.penvor.tavix/0.1.0");
        EXPECT_EQ(request.header("Authorization"), "");
    }
}

TEST_F(OAuthClientTest, ARedirectIsNotFollowed) {
    server_.routes().Post("/oauth/token", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server_.url("/elsewhere"), 302);
    });
    // The target would hand out a good token, so following the redirect would turn the expected
    // failure into a success.
    server_.answer("/elsewhere", 200, R"({"access_token":"a"})");
    const auto tokens = oauth_.refresh("r");
    ASSERT_FALSE(tokens);
    EXPECT_EQ(tokens.error().display(), "unexpected answer from the server: the server answered 302 Found");
    // A single recorded request proves that the second address was never asked.
    EXPECT_EQ(server_.requests().size(), 1u);
}

TEST_F(OAuthClientTest, RevokeSucceedsOnAny2xxAndIsRefusedOnAnErrorBody) {
    server_.answer("/oauth/revoke", 204, "");
    EXPECT_TRUE(oauth_.revoke("r"));
    loopback_server::Server other;
    // Revoking has no result to decode, so a body that is not JSON must not spoil a 2xx status.
    other.answer("/oauth/revoke", 200, "not json at all");
    EXPECT_TRUE(OAuthClient(other.url(), "r", "tavix", "ua").revoke("r"));
    loopback_server::Server refusing;
    refusing.answer("/oauth/revoke", 400, R"({"error":"unsupported_token_type"})");
    const auto refused = OAuthClient(refusing.url(), "r", "tavix", "ua").revoke("r");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().display(), "the server refused: unsupported_token_type");
}

TEST_F(OAuthClientTest, TransportFailuresNameNoUrlAndBadIssuersFailBeforeSending) {
    // One case fails on connecting; the other two fail on the issuer's address itself, since plain
    // http is allowed only to this computer and the address must parse.
    const struct {
        std::string issuer, display;
    } cases[] = {
        {"http://127.0.0.1:1", "could not reach the server: couldn't connect to server"},
        {"http://issuer.example", "could not reach the server: plain http is allowed only to this computer"},
        {"not a url", "could not reach the server: the address is not a valid URL"},
    };
    for (const auto& c : cases) {
        const auto tokens =
            OAuthClient(c.issuer, "r", "tavix", "ua").exchange_code("CODE", "VERIFIER", "http://x");
        ASSERT_FALSE(tokens);
        EXPECT_EQ(tokens.error().display(), c.display);
        // The code was an argument of the failed call and must not turn up in the error text.
        EXPECT_EQ(tokens.error().display().find("CODE"), std::string::npos);
    }
}

TEST_F(OAuthClientTest, AClientThatCannotBeBuiltFailsEveryRequestAlikeWithoutConnecting) {
    // A good answer stands ready, so a request that got through would show up as "success" in the
    // texts.
    answer(200, R"({"access_token":"a"})");
    // The line break in the user agent would begin a second header line, so the client must refuse
    // to work with it.
    const OAuthClient broken(server_.url(), "r", "tavix", "tavix/1\r\nX-Evil: 1");
    std::vector<std::string> texts;
    std::vector<std::thread> threads;
    std::mutex mutex;
    // Four threads share one client, so the failure has to be the same for simultaneous calls as
    // for the later revoke.
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            const auto tokens = broken.refresh("r");
            // Taken after the request, so the lock guards only the shared list and the calls can
            // still overlap.
            const std::lock_guard lock(mutex);
            texts.push_back(tokens ? "success" : tokens.error().display());
        });
    }
    for (auto& thread : threads) thread.join();
    const auto revoked = broken.revoke("r");
    ASSERT_FALSE(revoked);
    texts.push_back(revoked.error().display());
    for (const auto& text : texts)
        EXPECT_EQ(text, "could not reach the server: the user agent holds a control character");
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(OAuthClientTest, ClosingEndsAHeldRequestAndEveryLaterOneWithoutSending) {
    using namespace std::chrono_literals;
    // The answer is held back for 60 seconds, so the request is certainly still waiting when
    // close() is called.
    server_.on("POST", "/oauth/token", {.body = R"({"access_token":"a"})", .head_delay = 60s});
    std::optional<SessionResult<TokenSet>> held;
    // Written on this thread and read only after join(), so held needs no lock.
    std::thread renewal([&] { held = oauth_.refresh("r"); });
    // Waits up to ten seconds for the request to reach the server; closing earlier would test a
    // request that was never sent.
    for (int i = 0; i < 1000 && server_.arrived() == 0; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(server_.arrived(), 1u);
    oauth_.close();
    renewal.join();
    // The outer optional shows that the call returned, the inner result that it failed.
    ASSERT_TRUE(held && !*held);
    EXPECT_EQ(held->error().display(), "could not reach the server: the client was closed");

    const auto revoked = oauth_.revoke("r");
    ASSERT_FALSE(revoked);
    EXPECT_EQ(revoked.error().display(), "could not reach the server: the client was closed");
    // Closed before its first request, a client sends none.
    loopback_server::Server unused;
    const OAuthClient closed_early(unused.url(), "r", "tavix", "ua");
    closed_early.close();
    EXPECT_FALSE(closed_early.exchange_code("c", "v", "http://x"));
    // Still one arrival, so the revoke after close() never left the client.
    EXPECT_EQ(server_.arrived(), 1u);
    EXPECT_EQ(unused.arrived(), 0u);
}

TEST(SessionErrorTest, OnlyNotSignedInAndExactlyInvalidGrantEndTheLogin) {
    const auto refused = [](std::string code) {
        return SessionError::refused(OAuthError{std::move(code), {}});
    };
    EXPECT_TRUE(SessionError::not_signed_in().ends_login());
    EXPECT_TRUE(refused("invalid_grant").ends_login());
    // The code is compared exactly: a capital letter or a trailing space is enough to keep the
    // login. The other kinds, local errors included, count as passing failures.
    for (const auto& error :
         {refused("Invalid_grant"), refused("invalid_grant "), refused("invalid_request"),
          SessionError::transport("x"), SessionError::unexpected("x"), SessionError::cancelled(),
          SessionError::timed_out(), SessionError::state_mismatch(), SessionError::local(5)})
        EXPECT_FALSE(error.ends_login()) << error.display();
}

// Transport, Unexpected and Local put a fixed opening before their own text; the other kinds
// tested here are a fixed sentence.
TEST(SessionErrorTest, DisplayTexts) {
    EXPECT_EQ(SessionError::transport("timeout was reached").display(),
              "could not reach the server: timeout was reached");
    EXPECT_EQ(SessionError::unexpected("the callback has no code").display(),
              "unexpected answer from the server: the callback has no code");
    EXPECT_EQ(SessionError::state_mismatch().display(), "the browser came back from a different server");
    EXPECT_EQ(SessionError::not_signed_in().display(), "not signed in");
    EXPECT_EQ(SessionError::cancelled().display(), "the sign-in was cancelled");
    EXPECT_EQ(SessionError::timed_out().display(), "the sign-in took too long");
    // The part after the colon is the system's own wording for the errno value.
    EXPECT_EQ(SessionError::local(EADDRINUSE).display(), "local error: Address already in use");
}

}  // namespace
}  // namespace core_session
