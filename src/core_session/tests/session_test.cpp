/*
 * Checks when a session renews, keeps, stores and drops its login, against a scripted token
 * endpoint on loopback and a clock that moves only when told. A test scripts the answers first,
 * then asks the session for a token; each request takes the next answer, and the persist log shows
 * what a token store would have been told. For races, a test calls hold before it starts the
 * renewing thread, waits until the request is held, acts, then releases it. The session's own
 * threads of control are the test's: it is called from the test thread and from helper threads
 * that are joined before results are read.
 */
#include "core_session/session.h"

#include <gtest/gtest.h>

#include <deque>
#include <future>
#include <mutex>
#include <thread>

#include "framework/timers.h"
#include "loopback_server/server.h"
#include "test_support/fake_time.h"

namespace core_session {
namespace {

using namespace std::chrono_literals;

// A token endpoint that gives scripted answers in order, optionally holding each one until the test
// lets it go, and a revocation endpoint that accepts everything.
class FakeIssuer {
public:
    FakeIssuer() {
        server_.routes().Post("/oauth/token", [this](const httplib::Request&, httplib::Response& response) {
            std::shared_future<void> gate;
            // A request beyond the script gets a 500, so an unexpected renewal shows up as a
            // failure and does not hang.
            std::pair<int, std::string> answer{500, ""};
            {
                // The lock covers only taking the answer and the gate. Waiting happens after it is
                // dropped, so the test thread can still call script while a request is held.
                const std::lock_guard lock(mutex_);
                if (!answers_.empty()) {
                    answer = answers_.front();
                    answers_.pop_front();
                }
                if (gate_.valid()) {
                    // Taking the gate out of the member makes the hold apply to one request; later
                    // ones find no gate and answer at once.
                    gate = std::exchange(gate_, {});
                    entered_.set_value();
                }
            }
            if (gate.valid()) gate.wait();
            response.status = answer.first;
            response.set_content(answer.second, "application/json");
        });
        server_.answer("/oauth/revoke", 200, "");
    }

    void script(int status, std::string body) {
        const std::lock_guard lock(mutex_);
        answers_.emplace_back(status, std::move(body));
    }
    // Holds the next token answer until `release`; `wait_entered` returns once it is being held.
    void hold() {
        const std::lock_guard lock(mutex_);
        // A promise can be fulfilled once, so each hold starts with new ones. Call it before the
        // request is sent, and follow it with one release, as the handler waits without a time
        // limit.
        release_ = {};
        gate_ = release_.get_future().share();
        entered_ = {};
        entered_future_ = entered_.get_future();
    }
    void wait_entered() { entered_future_.wait(); }
    void release() { release_.set_value(); }

    [[nodiscard]] int token_requests() const { return count("/oauth/token"); }
    [[nodiscard]] std::vector<std::string> revoked() const {
        std::vector<std::string> bodies;
        for (const auto& request : server_.requests())
            if (request.path == "/oauth/revoke") bodies.push_back(request.body);
        return bodies;
    }
    [[nodiscard]] std::shared_ptr<const OAuthClient> client() const {
        return std::make_shared<const OAuthClient>(server_.url(), "res", "tavix", "ua");
    }

private:
    [[nodiscard]] int count(std::string_view path) const {
        int n = 0;
        for (const auto& request : server_.requests()) n += request.path == path;
        return n;
    }

    loopback_server::Server server_;
    std::mutex mutex_;
    std::deque<std::pair<int, std::string>> answers_;
    std::promise<void> release_;
    std::shared_future<void> gate_;
    std::promise<void> entered_;
    std::future<void> entered_future_;
};

// Every value persist was told, in order ("-" for none).
struct PersistLog {
    // Persist can be called from a renewing thread as well as the test's. Tests read the values
    // without the lock, after joining those threads.
    std::mutex mutex;
    std::vector<std::string> values;
    Persist callback() {
        return [this](const std::optional<std::string>& value) {
            const std::lock_guard lock(mutex);
            values.push_back(value.value_or("-"));
        };
    }
};

class SessionTest : public ::testing::Test {
protected:
    std::shared_ptr<Session> make_session(std::optional<std::string> restored = std::nullopt) {
        return Session::create(issuer.client(), std::move(restored), persisted.callback(), time);
    }

    // The fixture's members outlive the session, which is local to each test body, so the persist
    // callback's pointer to the log stays valid for the session's whole life.
    FakeIssuer issuer;
    test_support::FakeTime time;
    PersistLog persisted;
};

TEST(TokenStateTest, RenewalInstantsFollowTheLifetime) {
    // The expected values fit one rule: cap the lifetime at 86400 s, then renew at the later of
    // half of it and 60 s before its end. So 3600 gives 3540, 100000 gives 86340, and 100 gives
    // 50, not 40. 119 sits just below the crossover at 120: half is 59.5 s, the other 59 s. A
    // missing lifetime gives 240 s.
    const struct {
        std::optional<std::uint64_t> expires_in;
        std::chrono::milliseconds renew_after;
    } cases[] = {
        {std::nullopt, 240s}, {3600, 3540s}, {100000, 86340s}, {100, 50s},
        {119, 59500ms},       {1, 500ms},    {0, 0ms},
    };
    test_support::FakeTime time;
    for (const auto& c : cases) {
        TokenState state;
        int persisted = 0;
        state.apply([&](const std::optional<std::string>&) { ++persisted; },
                    TokenSet{"a", {}, c.expires_in, "s"}, time.now());
        ASSERT_TRUE(state.access);
        EXPECT_EQ(state.access->renew_at - time.now(), c.renew_after) << c.expires_in.value_or(-1);
        // There was no refresh token before and none in the answer, so there is no change for
        // persist to hear of.
        EXPECT_EQ(persisted, 0);
        EXPECT_FALSE(state.refresh_token);
    }
}

TEST_F(SessionTest, InstalledTokenIsHandedOutStrictlyBeforeItsRenewalInstant) {
    const auto session = make_session();
    EXPECT_EQ(session->access_token().error(), SessionError::not_signed_in());
    ASSERT_TRUE(session->install(TokenSet{"a1", "r1", 100, {}}));
    EXPECT_EQ(persisted.values, std::vector<std::string>{"r1"});
    // A 100 s token is renewed from 50 s on: at 49.999 s it is still handed out, at 50 s it is
    // not.
    time.advance(50s - 1ms);
    EXPECT_EQ(session->cached_access_token().value(), "a1");
    EXPECT_EQ(session->access_token().value(), "a1");
    time.advance(1ms);
    // An empty value is not an error: the login stands, but no usable access token is at hand.
    // Without a login the same call gives not_signed_in.
    EXPECT_EQ(session->cached_access_token().value(), std::nullopt);

    // Renewal without a new refresh token keeps the old one and tells persist nothing.
    issuer.script(200, R"({"access_token":"a2","expires_in":3600})");
    EXPECT_EQ(session->access_token().value(), "a2");
    EXPECT_EQ(issuer.token_requests(), 1);
    // The new token lasts an hour, so this ask is served from memory and the request count stays
    // at one.
    EXPECT_EQ(session->access_token().value(), "a2");
    EXPECT_EQ(issuer.token_requests(), 1);
    EXPECT_EQ(persisted.values, std::vector<std::string>{"r1"});
    // sign_out hands its caller the refresh token it dropped and tells persist that none is left.
    EXPECT_EQ(session->sign_out(), "r1");
    EXPECT_EQ(persisted.values, (std::vector<std::string>{"r1", "-"}));
}

TEST_F(SessionTest, ARestoredLoginRenewsAtTheFirstAskAndAZeroLifetimeRenewsEveryTime) {
    const auto session = make_session("stored");
    // Restoring sends nothing; the stored token is used only when somebody asks for an access
    // token.
    EXPECT_EQ(issuer.token_requests(), 0);
    // A lifetime of 0 makes the renewal instant equal to now, so the answer serves the caller that
    // fetched it and the next ask renews again. The first answer brings no refresh token, so
    // "stored" is used twice and persist hears only of "r2".
    issuer.script(200, R"({"access_token":"a1","expires_in":0})");
    issuer.script(200, R"({"access_token":"a2","refresh_token":"r2","expires_in":0})");
    EXPECT_EQ(session->access_token().value(), "a1");
    EXPECT_TRUE(persisted.values.empty());
    EXPECT_EQ(session->access_token().value(), "a2");
    EXPECT_EQ(issuer.token_requests(), 2);
    EXPECT_EQ(persisted.values, std::vector<std::string>{"r2"});
}

TEST_F(SessionTest, APassingFailureKeepsTheLoginAndInvalidGrantEndsIt) {
    const auto session = make_session("stored");
    // One answer for each ask below. An unreadable 503 and an OAuth error other than invalid_grant
    // both leave "stored" in place, which is why the third ask can still succeed.
    issuer.script(503, "<html>busy</html>");
    issuer.script(400, R"({"error":"invalid_request"})");
    issuer.script(200, R"({"access_token":"a1","expires_in":1})");
    issuer.script(400, R"({"error":"invalid_grant","error_description":"grant request is invalid"})");
    EXPECT_EQ(session->access_token().error().kind(), SessionError::Kind::Unexpected);
    EXPECT_EQ(session->access_token().error().kind(), SessionError::Kind::Refused);
    EXPECT_EQ(session->access_token().value(), "a1");
    // A 1 s token is due after 500 ms, so a full second makes the next ask renew.
    time.advance(1s);
    const auto ended = session->access_token();
    ASSERT_FALSE(ended);
    EXPECT_EQ(ended.error().display(), "the server refused: invalid_grant (grant request is invalid)");
    EXPECT_EQ(persisted.values, std::vector<std::string>{"-"});
    // With the login ended the session answers by itself; the count stays at four, and the
    // sign_out below has nothing to return or report.
    EXPECT_EQ(session->access_token().error(), SessionError::not_signed_in());
    EXPECT_EQ(issuer.token_requests(), 4);
    EXPECT_EQ(session->sign_out(), std::nullopt);
    EXPECT_EQ(persisted.values, std::vector<std::string>{"-"});
}

TEST_F(SessionTest, TwoCallersWithoutATokenShareOneRenewal) {
    const auto session = make_session("stored");
    issuer.script(200, R"({"access_token":"shared","refresh_token":"r2","expires_in":600})");
    issuer.hold();
    std::optional<SessionResult<std::string>> first, second;
    std::thread a([&] { first = session->access_token(); });
    issuer.wait_entered();
    // Whether this thread joins the held renewal or arrives after it and finds the fresh token,
    // the outcome is the same: one request and one stored value.
    std::thread b([&] { second = session->access_token(); });
    issuer.release();
    a.join();
    b.join();
    EXPECT_EQ(first->value(), "shared");
    EXPECT_EQ(second->value(), "shared");
    EXPECT_EQ(issuer.token_requests(), 1);
    EXPECT_EQ(persisted.values, std::vector<std::string>{"r2"});
}

TEST_F(SessionTest, SignOutDuringARenewalRevokesItsNewTokenAndPersistSeesOnlyNone) {
    const auto session = make_session("old");
    issuer.script(200, R"({"access_token":"a","refresh_token":"new","expires_in":600})");
    issuer.hold();
    std::optional<SessionResult<std::string>> renewed;
    std::thread renewal([&] { renewed = session->access_token(); });
    issuer.wait_entered();
    // Returns while the renewal is still held, so signing out does not wait for the network. The
    // caller gets "old", the token the session knew at that moment.
    EXPECT_EQ(session->sign_out(), "old");
    issuer.release();
    renewal.join();
    EXPECT_EQ(renewed->error(), SessionError::not_signed_in());
    EXPECT_EQ(persisted.values, std::vector<std::string>{"-"});
    // The late answer carries a token nobody else has seen, so the session revokes it itself.
    // "old" is absent because it went to the caller of sign_out.
    EXPECT_EQ(issuer.revoked(), std::vector<std::string>{"token=new&client_id=tavix"});
    EXPECT_EQ(session->cached_access_token().error(), SessionError::not_signed_in());
}

TEST_F(SessionTest, ASignInFinishingAfterSignOutIsCancelledAndRevoked) {
    const auto session = make_session();
    // Signing out counts even without a login: the install that follows is refused as cancelled,
    // and its refresh token is revoked because nobody will keep it.
    EXPECT_EQ(session->sign_out(), std::nullopt);
    EXPECT_EQ(session->install(TokenSet{"a", "late", 60, {}}).error(), SessionError::cancelled());
    EXPECT_EQ(issuer.revoked(), std::vector<std::string>{"token=late&client_id=tavix"});
    EXPECT_TRUE(persisted.values.empty());
    EXPECT_EQ(session->access_token().error(), SessionError::not_signed_in());
    EXPECT_EQ(issuer.token_requests(), 0);
}

TEST_F(SessionTest, AnAnswerWithoutRefreshTokenEndsAsNotSignedInWhenItLapses) {
    const auto session = make_session();
    ASSERT_TRUE(session->install(TokenSet{"a", {}, 10, {}}));
    // Half of the 10 s lifetime. With no refresh token there is nothing to renew with, so the
    // session reports not_signed_in without a request.
    time.advance(5s);
    EXPECT_EQ(session->access_token().error(), SessionError::not_signed_in());
    EXPECT_EQ(issuer.token_requests(), 0);
    // A lapse, unlike a sign_out, leaves the session open to a new install. Persist stays silent
    // throughout, as there never was a refresh token to store or forget.
    ASSERT_TRUE(session->install(TokenSet{"b", {}, 10, {}}));
    EXPECT_EQ(session->access_token().value(), "b");
    EXPECT_EQ(session->sign_out(), std::nullopt);
    EXPECT_TRUE(persisted.values.empty());
}

}  // namespace
}  // namespace core_session
