/*
 * Checks a sign-in from its PKCE secrets and authorize URL, through the callback on loopback, to
 * the exchange of the code for tokens. begin_sign_in opens the listener, and finish then waits on
 * it, so most tests run finish on a second thread while the test sends the browser's request over
 * a plain socket. The stub issuer records what it is asked, which shows whether an exchange was
 * attempted. The limit tests need no second thread, because their injected sleep moves a fake
 * clock.
 */
#include "core_session/sign_in.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core_session/pkce.h"
#include "core_session/tests/loopback_peer.h"
#include "framework/timers.h"
#include "loopback_server/server.h"
#include "platform/http/form.h"
#include "test_support/fake_time.h"

namespace core_session {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPeer;

// The query pairs of a URL, decoded, in order.
std::vector<std::pair<std::string, std::string>> query_pairs(std::string_view url) {
    // Pairs stay in order and repeats are kept, so a comparison also catches a moved or doubled
    // parameter. "u?a=1&b=x%20y" gives {a, 1} and {b, "x y"}.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string_view query = url.substr(url.find('?') + 1);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        pairs.emplace_back(platform::http::decode_form_component(piece.substr(0, equals)),
                           platform::http::decode_form_component(piece.substr(equals + 1)));
        // The last pair has no "&" behind it; the empty view then ends the loop.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    return pairs;
}

TEST(PkceTest, ReproducesTheRfc7636Vector) {
    const unsigned char octets[] = {116, 24,  223, 180, 151, 153, 224, 37,  79,  250, 96,
                                    125, 216, 173, 187, 186, 22,  212, 37,  77,  105, 214,
                                    191, 240, 91,  88,  5,   88,  83,  132, 141, 121};
    // 32 bytes are 256 bits, which at 6 bits a character take 43 characters, without padding.
    EXPECT_EQ(base64url(octets), "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(code_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    // Picks the two characters in which the URL alphabet differs. The bits 111110 111111 1111 give
    // 62, 63 and, filled up with two zeros, 60: "-_8", where plain base64 writes "+/8=".
    const unsigned char edge[] = {0xfb, 0xff};
    EXPECT_EQ(base64url(edge), "-_8");
}

TEST(SignInTest, BeginPreparesFreshSecretsAListenerAndTheAuthorizeUrl) {
    const OAuthClient oauth("https://id.example", "https://api.example/v1/storefront", "tavix", "ua");
    auto first = begin_sign_in(oauth);
    auto second = begin_sign_in(oauth);
    ASSERT_TRUE(first && second);
    // 43 base64url characters carry 32 bytes, and 22 carry 16.
    EXPECT_EQ(first->verifier.size(), 43u);
    EXPECT_EQ(first->state.size(), 22u);
    EXPECT_NE(first->verifier, second->verifier);
    EXPECT_NE(first->state, second->state);
    // Both listeners are open at the same time, so they cannot share a port.
    EXPECT_NE(first->port, second->port);
    EXPECT_EQ(first->challenge, code_challenge(first->verifier));
    // The port accepts connections before finish is called, so a fast browser is not turned away.
    EXPECT_TRUE(LoopbackPeer(first->port).connected());

    const std::string redirect = "http://127.0.0.1:" + std::to_string(first->port) + "/callback";
    // Compared as raw text because query_pairs decodes, which would hide a wrong escape. The scope
    // check below pins the colon as %3A and the space as "+".
    EXPECT_TRUE(
        first->url.starts_with("https://id.example/oauth/authorize?response_type=code&client_id=tavix"
                               "&redirect_uri=http%3A%2F%2F127.0.0.1%3A"));
    EXPECT_NE(first->url.find("&scope=app%3Astorefront+offline_access&"), std::string::npos);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"response_type", "code"},
        {"client_id", "tavix"},
        {"redirect_uri", redirect},
        {"code_challenge", first->challenge},
        {"code_challenge_method", "S256"},
        {"resource", "https://api.example/v1/storefront"},
        {"scope", "app:storefront offline_access"},
        {"state", first->state},
    };
    EXPECT_EQ(query_pairs(first->url), expected);
}

// A sign-in against a stub token endpoint, with the test playing the browser.
class FinishTest : public ::testing::Test {
protected:
    FinishTest() {
        // The exchange would succeed if it were reached, so a refused callback has to be refused
        // before it.
        issuer_.answer("/oauth/token", 200, R"({"access_token":"a","refresh_token":"r","expires_in":60})");
    }

    // Sends the right state each time, so `query` alone decides the outcome; it has to begin with
    // "&" because it is appended to the state.
    SessionResult<TokenSet> finish_with(const std::string& query, std::string* page_seen = nullptr) {
        auto pending = begin_sign_in(oauth_);
        if (!pending) return std::unexpected(pending.error());
        // Port and state are read before `pending` is moved into the waiting thread.
        const std::uint16_t port = pending->port;
        const std::string state = pending->state;
        auto result = std::async(std::launch::async, [&, pending = std::move(*pending)]() mutable {
            return std::move(pending).finish(oauth_, "<p>done</p>", cancel_, 60s);
        });
        LoopbackPeer browser(port);
        browser.send_text("GET /callback?state=" + state + query + " HTTP/1.1\r\n\r\n");
        // Returns once the server closes the connection, so the whole answer, headers included, is
        // in hand before the result is collected.
        const std::string seen = browser.read_to_end();
        if (page_seen != nullptr) *page_seen = seen;
        return result.get();
    }

    loopback_server::Server issuer_;
    OAuthClient oauth_{issuer_.url(), "res", "tavix", "ua"};
    std::atomic<bool> cancel_{false};
};

TEST_F(FinishTest, ChecksTheIssuerFirstThenAnErrorThenTheCode) {
    const std::string iss = "&iss=" + platform::http::encode_form_component(oauth_.issuer());
    // The cases show which check wins. No issuer at all is refused, and so is one with an extra
    // slash, as the comparison is exact. A foreign issuer hides the error it brings, so its text
    // is never shown. From the right issuer an error beats a code sent along with it, and with
    // neither the missing code is reported.
    const struct {
        std::string query, display;
    } cases[] = {
        {"&code=CODE", "the browser came back from a different server"},
        {"&code=CODE&iss=" + platform::http::encode_form_component(oauth_.issuer() + "/"),
         "the browser came back from a different server"},
        {"&error=access_denied&iss=https%3A%2F%2Fother.example",
         "the browser came back from a different server"},
        {iss + "&error=access_denied&error_description=End-User+aborted+interaction&code=CODE",
         "the server refused: access_denied (End-User aborted interaction)"},
        {iss, "unexpected answer from the server: the callback has no code"},
    };
    for (const auto& c : cases) {
        std::string page;
        const auto tokens = finish_with(c.query, &page);
        ASSERT_FALSE(tokens) << c.query;
        EXPECT_EQ(tokens.error().display(), c.display);
        // The browser gets the same page and status for a refused callback, so the page says
        // nothing about the outcome.
        EXPECT_TRUE(page.starts_with("HTTP/1.1 200 OK\r\n")) << page;
        EXPECT_TRUE(page.ends_with("<p>done</p>"));
    }
    // Covers all cases together: no code was sent to the token endpoint, even when the callback
    // carried one.
    EXPECT_TRUE(issuer_.requests().empty());
}

TEST_F(FinishTest, ExchangesTheCodeWithTheVerifierAndTheSameRedirectUri) {
    auto pending = begin_sign_in(oauth_);
    ASSERT_TRUE(pending);
    const std::string verifier = pending->verifier;
    const auto pairs = query_pairs(pending->url);
    // The third pair is redirect_uri, by the order the authorize URL test fixes. It is taken from
    // the URL because the exchange has to repeat the same address.
    const std::string redirect = pairs[2].second;
    const std::uint16_t port = pending->port;
    const std::string state = pending->state;
    auto result = std::async(std::launch::async, [&, pending = std::move(*pending)]() mutable {
        return std::move(pending).finish(oauth_, "<p>done</p>", cancel_, 60s);
    });
    LoopbackPeer browser(port);
    browser.send_text("GET /callback?code=the-code&state=" + state +
                      "&iss=" + platform::http::encode_form_component(oauth_.issuer()) + " HTTP/1.1\r\n\r\n");
    browser.read_to_end();
    const auto tokens = result.get();
    ASSERT_TRUE(tokens) << tokens.error().display();
    EXPECT_EQ(tokens->access_token, "a");
    const auto seen = issuer_.requests();
    ASSERT_EQ(seen.size(), 1u);
    // Comparing the whole body fixes the order of the fields and rules out extra ones. The
    // verifier appears here for the first time; the authorize URL carried only its challenge.
    EXPECT_EQ(seen[0].body, platform::http::encode_form(
                                std::vector<platform::http::FormField>{{"grant_type", "authorization_code"},
                                                                       {"client_id", "tavix"},
                                                                       {"code", "the-code"},
                                                                       {"code_verifier", verifier},
                                                                       {"redirect_uri", redirect}}));
}

TEST(FinishLimitsTest, CancelAndTimeLimitEndTheWaitAndCloseTheListener) {
    const OAuthClient oauth("https://id.example", "r", "tavix", "ua");
    test_support::FakeTime clock;
    // The sleep moves the clock in place of waiting, so a limit of 300 s costs no real time.
    const LoopbackTime time{clock, [&](std::chrono::milliseconds pause) { clock.advance(pause); }};
    std::atomic<bool> cancel{true};
    auto cancelled = begin_sign_in(oauth);
    ASSERT_TRUE(cancelled);
    const std::uint16_t cancelled_port = cancelled->port;
    // The flag is set before the wait begins, so finish has to end without a callback and without
    // using up its limit.
    EXPECT_EQ(std::move(*cancelled).finish(oauth, "p", cancel, 300s, time).error(),
              SessionError::cancelled());
    // A refused connection proves that finish closed its listener and did not leave the port open.
    LoopbackPeer after_cancel(cancelled_port);
    EXPECT_EQ(after_cancel.connect_errno(), ECONNREFUSED);

    cancel = false;
    auto zero = begin_sign_in(oauth);
    ASSERT_TRUE(zero);
    // This request is already waiting when finish starts. With a limit of zero it gets no answer:
    // the connection is closed without a byte.
    LoopbackPeer early(zero->port);
    early.send_text("GET /favicon.ico HTTP/1.1\r\n\r\n");
    EXPECT_EQ(std::move(*zero).finish(oauth, "p", cancel, 0s, time).error(), SessionError::timed_out());
    EXPECT_EQ(early.read_to_end(), "");

    // Idle passes sleep 20 ms each on the injected clock until the deadline.
    auto waiting = begin_sign_in(oauth);
    ASSERT_TRUE(waiting);
    const framework::Instant started = clock.now();
    EXPECT_EQ(std::move(*waiting).finish(oauth, "p", cancel, 1s, time).error(), SessionError::timed_out());
    // 50 sleeps of 20 ms add up to exactly 1 s, so the wait neither stops short of the deadline
    // nor sleeps past it.
    EXPECT_EQ(clock.now() - started, 1s);

    // A cancel set while waiting ends it at the next pass.
    auto later = begin_sign_in(oauth);
    ASSERT_TRUE(later);
    int sleeps = 0;
    const LoopbackTime counting{clock, [&](std::chrono::milliseconds pause) {
                                    clock.advance(pause);
                                    // The third sleep sets the flag at 60 ms of 300 s. A count
                                    // that stays at three shows the flag is looked at again before
                                    // another sleep.
                                    if (++sleeps == 3) cancel = true;
                                }};
    EXPECT_EQ(std::move(*later).finish(oauth, "p", cancel, 300s, counting).error(),
              SessionError::cancelled());
    EXPECT_EQ(sleeps, 3);
}

}  // namespace
}  // namespace core_session
