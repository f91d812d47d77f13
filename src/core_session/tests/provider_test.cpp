// The sign-in and the session against a real OAuth issuer on loopback, the test playing the browser.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <future>
#include <thread>

#include "core_session/pkce.h"
#include "core_session/session.h"
#include "core_session/sign_in.h"
#include "framework/timers.h"
#include "oidc_test_provider/browser.h"
#include "oidc_test_provider/provider.h"
#include "platform/http/form.h"
#include "test_support/fake_time.h"

namespace core_session {
namespace {

using namespace std::chrono_literals;

// Holds a non-ASCII character, so the body comparison in sign_in_with also proves that the page's
// UTF-8 bytes reach the browser unchanged.
constexpr std::string_view kPage = "<!doctype html><p>Pronto ✓</p>";

std::string query_value(const std::string& url, std::string_view name) {
    const std::string key = "&" + std::string(name) + "=";
    const std::string query = "&" + url.substr(url.find('?') + 1) + "&";
    const auto start = query.find(key) + key.size();
    return platform::http::decode_form_component(query.substr(start, query.find('&', start) - start));
}

struct PersistLog {
    std::vector<std::optional<std::string>> values;
    // The callback keeps a pointer to this log, so the log has to stay in place and outlive the
    // session that calls it; the tests declare it before the session for that reason.
    Persist callback() {
        return [this](const std::optional<std::string>& value) { values.push_back(value); };
    }
};

class ProviderTest : public ::testing::Test {
protected:
    // Runs a browser sign-in: `play` drives the browser to the authorize URL while the sign-in waits.
    SessionResult<TokenSet> sign_in_with(
        const std::function<oidc_test_provider::Browser::Page(const std::string&)>& play,
        const OAuthClient& oauth) {
        auto pending = begin_sign_in(oauth);
        if (!pending) return std::unexpected(pending.error());
        // The URL and port are copied out now because `pending` is moved into the waiting thread
        // below.
        const std::string url = pending->url;
        const std::string redirect = redirect_uri(pending->port);
        verifiers_.push_back(pending->verifier);
        // finish blocks until the browser comes back, so it needs its own thread while this one
        // plays the browser. The lambda is mutable because finish consumes the moved sign-in.
        // Capturing `oauth` by reference holds because the future is waited for before this
        // function returns.
        auto waiting = std::async(std::launch::async, [&, pending = std::move(*pending)]() mutable {
            return std::move(pending).finish(oauth, kPage, cancel_, 60s);
        });
        // The browser has to end on the page finish served, at the loopback redirect with a query
        // behind it. This is checked for refused sign-ins too, since the page does not depend on
        // the outcome.
        const auto page = play(url);
        EXPECT_EQ(page.body, kPage);
        EXPECT_TRUE(page.url.starts_with(redirect + "?")) << page.url;
        return waiting.get();
    }
    SessionResult<TokenSet> sign_in(const OAuthClient& oauth) {
        return sign_in_with([&](const std::string& url) { return browser_.sign_in(url); }, oauth);
    }
    // No secret of these sign-ins in an error text.
    void expect_no_secret(const SessionError& error, const std::vector<std::string>& secrets) {
        for (const auto& secret : secrets)
            EXPECT_EQ(error.display().find(secret), std::string::npos) << error.display();
        // Verifiers never leave sign_in_with, so they are checked here from the fixture's own list
        // and callers pass only the secrets they can see.
        for (const auto& verifier : verifiers_) EXPECT_EQ(error.display().find(verifier), std::string::npos);
    }

    // Must stay declared ahead of oauth_, whose initializer asks the provider for its issuer and
    // resource.
    oidc_test_provider::Provider provider_;
    oidc_test_provider::Browser browser_;
    std::shared_ptr<const OAuthClient> oauth_ = std::make_shared<const OAuthClient>(
        provider_.issuer(), provider_.resource(), "tavix", "com.penvor.tavix/0.1.0");
    std::atomic<bool> cancel_{false};
    std::vector<std::string> verifiers_;
};

TEST_F(ProviderTest, ASignInGivesASessionThatRenewsWithRotationAndEndsOnAReplayedToken) {
    auto tokens = sign_in(*oauth_);
    ASSERT_TRUE(tokens) << tokens.error().display();
    ASSERT_TRUE(tokens->refresh_token);
    EXPECT_EQ(tokens->expires_in, 3600u);
    const std::string first_refresh = *tokens->refresh_token;

    test_support::FakeTime clock;
    PersistLog persisted;
    // Starts without a login, so the first value persist is told comes from install and the second
    // from the renewal.
    const auto session = Session::create(oauth_, std::nullopt, persisted.callback(), clock);
    ASSERT_TRUE(session->install(*tokens));
    EXPECT_EQ(session->access_token().value(), tokens->access_token);

    // A 3600 s token is due for renewal 60 s before its end, so 3540 s lands exactly on that
    // instant and the next ask must go to the issuer. Only the session's clock moves; the issuer
    // keeps real time.
    clock.advance(3540s);
    const auto renewed = session->access_token();
    ASSERT_TRUE(renewed) << renewed.error().display();
    EXPECT_NE(*renewed, tokens->access_token);
    ASSERT_EQ(persisted.values.size(), 2u);
    ASSERT_TRUE(persisted.values[1]);
    EXPECT_NE(*persisted.values[1], first_refresh);

    // The rotated-out token comes back: the issuer ends the whole login.
    PersistLog replay_log;
    // A session restored from a stored refresh token has no access token yet, so its first ask
    // presents the old token to the issuer at once.
    const auto replayed = Session::create(oauth_, first_refresh, replay_log.callback(), clock);
    const auto ended = replayed->access_token();
    ASSERT_FALSE(ended);
    EXPECT_TRUE(ended.error().ends_login()) << ended.error().display();
    // The single empty value tells the store to forget the login; restoring the token was not
    // itself reported.
    EXPECT_EQ(replay_log.values, std::vector<std::optional<std::string>>{std::nullopt});
    expect_no_secret(ended.error(), {first_refresh, *persisted.values[1], *renewed, tokens->access_token});
}

TEST_F(ProviderTest, AbortedSignInsAndForeignIssuersAreRefused) {
    // The refusal travels through the browser's redirect like a success would, so finish still
    // receives a callback and serves its page.
    const auto aborted = sign_in_with([&](const std::string& url) { return browser_.abort(url); }, *oauth_);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(aborted.error().display(), "the server refused: access_denied (End-User aborted interaction)");

    // The browser comes back with the right state from another issuer it was sent to.
    oidc_test_provider::Provider other;
    const OAuthClient foreign(other.issuer(), other.resource(), "tavix", "ua");
    const auto mixed = sign_in_with(
        [&](const std::string& url) {
            oidc_test_provider::Browser elsewhere;
            // The other issuer is given this sign-in's own challenge, state and redirect address.
            // The callback therefore reaches the right listener with the right state, and what
            // gives it away is the issuer it names.
            return elsewhere.sign_in(authorize_url(foreign, query_value(url, "code_challenge"),
                                                   query_value(url, "state"),
                                                   query_value(url, "redirect_uri")));
        },
        *oauth_);
    ASSERT_FALSE(mixed);
    EXPECT_EQ(mixed.error(), SessionError::state_mismatch());
}

TEST_F(ProviderTest, ACodeWorksOnceAndARevokedTokenRefreshesNoMore) {
    // The callback by hand, to hold on to its code.
    auto listener = bind_loopback_listener();
    ASSERT_TRUE(listener);
    const std::string redirect = redirect_uri(listener->port);
    // Fixed so that both exchanges below can send it; 47 characters, within the 43 to 128 that
    // PKCE allows.
    const std::string verifier = "a-verifier-of-at-least-43-characters-0123456789";
    const std::string url = authorize_url(*oauth_, code_challenge(verifier), "st", redirect);
    // The listener is already bound, so it does not matter whether this thread or the browser gets
    // going first. The state given here has to equal the one in the authorize URL.
    auto waiting = std::async(std::launch::async, [&] {
        return serve_loopback_callback(std::move(listener->socket), "st",
                                       framework::system_clock().now() + 60s, cancel_, kPage);
    });
    browser_.sign_in(url);
    const auto callback = waiting.get();
    ASSERT_TRUE(callback && callback->code);

    const auto tokens = oauth_->exchange_code(*callback->code, verifier, redirect);
    ASSERT_TRUE(tokens) << tokens.error().display();
    // Code, verifier and redirect address are the same as before, so the earlier use of the code
    // is the one reason left for a refusal.
    const auto again = oauth_->exchange_code(*callback->code, verifier, redirect);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), SessionError::Kind::Refused);
    EXPECT_EQ(again.error().oauth_error()->error, "invalid_grant");
    expect_no_secret(again.error(), {*callback->code, verifier});

    // Revoking the refresh token must make the next refresh fail in a way that ends the login, not
    // as a passing failure to be tried again.
    ASSERT_TRUE(oauth_->revoke(*tokens->refresh_token));
    const auto refreshed = oauth_->refresh(*tokens->refresh_token);
    ASSERT_FALSE(refreshed);
    EXPECT_TRUE(refreshed.error().ends_login()) << refreshed.error().display();
    expect_no_secret(refreshed.error(), {*tokens->refresh_token, tokens->access_token});
}

// True while something on this machine accepts connections at `port` on loopback.
bool accepts_at(int port) {
    // A fresh socket for each probe. The kernel completes a loopback connect for a listening
    // socket by itself, so this is true even if the process has not called accept yet.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool accepted = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return accepted;
}

// Ends an issuer left running by the test that started it when the check goes out of scope, failed or
// not: else it would hold the runner's output open, and the runner would report a timeout in place of
// the failure.
class LeftIssuer {
public:
    LeftIssuer() = default;
    LeftIssuer(const LeftIssuer&) = delete;
    LeftIssuer& operator=(const LeftIssuer&) = delete;
    ~LeftIssuer() {
        // The pid check keeps the default -1 away from kill, where it would signal every process
        // this user may signal. The port check leaves the pid alone once the issuer is gone, as
        // the number may by then belong to another process.
        if (pid > 0 && accepts_at(port)) kill(pid, SIGKILL);
    }
    pid_t pid = -1;
    int port = 0;
};

TEST(ProviderLifeTest, AnIssuerEndsWithTheTestThatStartedItEvenWhenItDies) {
    // A crashed test runs no destructor; an issuer left running would hold the runner's output open.
    int port_fds[2];
    // Made before the fork so both sides share it. Close-on-exec keeps the write end out of
    // programs the child starts, which could otherwise hold the pipe open after the child is gone.
    ASSERT_EQ(pipe2(port_fds, O_CLOEXEC), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        const oidc_test_provider::Provider provider;
        // Sends the text after the issuer's last colon and the pid: port 4000 and pid 812 travel
        // as "4000 812" and a newline.
        const std::string line = provider.issuer().substr(provider.issuer().rfind(':') + 1) + " " +
                                 std::to_string(provider.pid()) + "\n";
        (void)write(port_fds[1], line.data(), line.size());
        // Keeps the provider alive until the parent's SIGKILL, so its destructor never runs.
        pause();
        _exit(0);
    }
    // With the parent's copy closed, a child that dies before writing gives end of file, and the
    // empty line fails the assertion below instead of blocking the read.
    close(port_fds[1]);
    std::string line;
    char c = 0;
    while (read(port_fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(port_fds[0]);
    // SIGKILL stands in for a crash, as it cannot be caught and skips destructors. Killing and
    // reaping come before the assertion, so a failure leaves no child behind.
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_FALSE(line.empty()) << "the issuer never printed its port";
    LeftIssuer left;
    // stoi stops at the space, so "4000 812" gives 4000 here; the pid is parsed from behind the
    // space.
    left.port = std::stoi(line);
    left.pid = std::stoi(line.substr(line.find(' ') + 1));
    // The issuer notices the death of its parent in its own time, so the port is polled every 50
    // ms for up to 20 s.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (accepts_at(left.port) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(accepts_at(left.port)) << "the issuer outlived its test";
}

}  // namespace
}  // namespace core_session
