/*
 * Drives the loopback server through real TCP connections and a fake clock. The fixture binds a
 * listener, and each test sends raw request bytes from a LoopbackPeer, runs passes by hand, and
 * compares the returned callback and the exact answer bytes. Time moves only when a test advances
 * the clock, so connection lifetimes are checked to the millisecond without sleeping. The last
 * tests call the answer builder and the request reader directly.
 */
#include "core_session/loopback_server.h"

#include <gtest/gtest.h>

#include <memory>

#include "core_session/tests/loopback_peer.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"

namespace core_session {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackPeer;

// Holds only letters and digits, so the tests can paste it into a query without escaping.
constexpr std::string_view kState = "s7Xq2YbA0lT9kVw3nR5eHg";

// Refusals carry an empty body; only the status differs.
std::string error_answer(std::string_view status) {
    return loopback_answer(status, "");
}

std::string get(std::string_view target) {
    return "GET " + std::string(target) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html\r\n\r\n";
}

class LoopbackServerTest : public ::testing::Test {
protected:
    LoopbackServerTest() {
        auto listener = bind_loopback_listener();
        // A gtest ASSERT cannot be used in a constructor, so a failed bind is reported by
        // throwing.
        if (!listener) throw std::runtime_error(listener.error().display());
        port_ = listener->port;
        server_ =
            std::make_unique<LoopbackServer>(std::move(listener->socket), std::string(kState), page_, time_);
    }

    // Runs passes until `peer` has something to read or the server has the callback; the waits are on
    // the sockets, never on the clock.
    LoopbackServer::Pass serve_for(const LoopbackPeer& peer) {
        // Gives up after 200 rounds, about one second of socket waits, and returns the last pass.
        // Tests that expect silence from the server rely on this and run all the rounds.
        LoopbackServer::Pass pass;
        for (int round = 0; round < 200; ++round) {
            pass = server_->run_pass(clock_.now());
            // The first round only polls; later ones wait up to 5 ms, which gives bytes still
            // under way time to arrive.
            if (pass.callback || peer.readable(round == 0 ? 0 : 5)) return pass;
        }
        return pass;
    }
    LoopbackServer::Pass one_pass() { return server_->run_pass(clock_.now()); }

    std::string page_ = "<!doctype html><p>Olá, pode fechar esta aba ✓</p>";
    test_support::FakeTime clock_;
    // A pause moves the fake clock forward instead of sleeping.
    LoopbackTime time_{clock_, [this](std::chrono::milliseconds pause) { clock_.advance(pause); }};
    std::uint16_t port_ = 0;
    // Declared last, so it is destroyed before the page, the clock and the time source it was
    // built with.
    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(LoopbackServerTest, AStrayRequestGets404AndTheCallbackAfterItGetsThePage) {
    LoopbackPeer favicon(port_);
    favicon.send_text(get("/favicon.ico"));
    EXPECT_FALSE(serve_for(favicon).callback);
    EXPECT_EQ(favicon.read_to_end(),
              "HTTP/1.1 404 Not Found\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n"
              "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\n");

    LoopbackPeer browser(port_);
    // Covers the decoding: "c%2B1" becomes "c+1" and "a+b" becomes "a b", while the unknown
    // "junk", the empty pair and the bare "x" are ignored.
    browser.send_text(get("/callback?code=c%2B1&state=" + std::string(kState) +
                          "&iss=https%3A%2F%2Fid.example&error_description=a+b&junk=1&&x"));
    const auto pass = serve_for(browser);
    ASSERT_TRUE(pass.callback);
    EXPECT_EQ(*pass.callback,
              (LoopbackCallback{"c+1", std::string(kState), "https://id.example", {}, "a b"}));
    EXPECT_EQ(browser.read_to_end(), loopback_answer("200 OK", page_));
    EXPECT_EQ(server_->connection_count(), 0u);
    // The listener is closed with the answer.
    EXPECT_FALSE(LoopbackPeer(port_).connected());
}

TEST_F(LoopbackServerTest, RequestsThatAreNotTheRightCallbackAreRefusedAndTheWaitGoesOn) {
    const std::string state(kState);
    // The exact path with a missing or wrong state gives 400; another method or path gives 404.
    // Both are matched by case and before unescaping, so "/%63allback" fails although %63 is "c".
    // With two states the first one counts, so a right one after a wrong one does not help.
    const struct {
        std::string head;
        std::string_view status;
    } cases[] = {
        {get("/callback"), "400 Bad Request"},
        {get("/callback?code=x"), "400 Bad Request"},
        {get("/callback?state=wrong&code=x"), "400 Bad Request"},
        {get("/callback?state=wrong&state=" + state), "400 Bad Request"},
        {get("/callback?state=" + state.substr(1)), "400 Bad Request"},
        {"HEAD /callback?state=" + state + " HTTP/1.1\r\n\r\n", "404 Not Found"},
        {"POST /callback?state=" + state + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", "404 Not Found"},
        {"get /callback?state=" + state + " HTTP/1.1\r\n\r\n", "404 Not Found"},
        {get("/callback/?state=" + state), "404 Not Found"},
        {get("/Callback?state=" + state), "404 Not Found"},
        {get("/%63allback?state=" + state), "404 Not Found"},
        {get("/?state=" + state), "404 Not Found"},
        {"\r\n\r\n", "404 Not Found"},
    };
    for (const auto& c : cases) {
        // Each case needs a new connection, because every answer ends with the server closing it.
        LoopbackPeer peer(port_);
        peer.send_text(c.head);
        EXPECT_FALSE(serve_for(peer).callback) << c.head;
        EXPECT_EQ(peer.read_to_end(), error_answer(c.status)) << c.head;
    }
    // An escaped letter in a query name still counts, and the first `state` wins.
    LoopbackPeer browser(port_);
    browser.send_text(get("/callback?st%61te=" + state + "&state=wrong&code=ok"));
    const auto pass = serve_for(browser);
    ASSERT_TRUE(pass.callback);
    EXPECT_EQ(pass.callback->code, "ok");
    EXPECT_EQ(pass.callback->state, state);
}

TEST_F(LoopbackServerTest, AHeadInPiecesIsHandledOnceComplete) {
    LoopbackPeer browser(port_);
    // Ends after a complete header line, so only the blank line that closes the head is missing.
    // It then arrives as "\r" and "\n" separately, and the "\r" alone must not complete the head.
    browser.send_text("GET /callback?state=" + std::string(kState) +
                      "&code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_FALSE(serve_for(browser).callback);
    EXPECT_FALSE(browser.readable());
    browser.send_text("\r");
    EXPECT_FALSE(serve_for(browser).callback);
    browser.send_text("\n");
    const auto pass = serve_for(browser);
    ASSERT_TRUE(pass.callback);
    EXPECT_EQ(pass.callback->code, "c");
}

TEST_F(LoopbackServerTest, AHeadWithBareLineFeedsIsRefusedPastTheLimitAndLaterBytesAreDropped) {
    LoopbackPeer peer(port_);
    std::string head = "GET /callback?state=" + std::string(kState) + " HTTP/1.1\n";
    // Fills the head to exactly the limit: the filler leaves one byte free, and the final "\n"
    // takes it.
    head += std::string(LoopbackServer::kMaxHeadBytes - head.size() - 1, 'a') + "\n";
    ASSERT_EQ(head.size(), LoopbackServer::kMaxHeadBytes);
    peer.send_text(head);
    // Several passes give the server time to read the whole head, which at exactly the limit must
    // still go unanswered.
    for (int round = 0; round < 20; ++round) EXPECT_FALSE(one_pass().callback);
    EXPECT_FALSE(peer.readable());
    // This byte takes the head one past the limit. It also forms "\n\n", which must not count as
    // the end of a head, or the right state in it would yield a callback.
    peer.send_text("\n");
    EXPECT_FALSE(serve_for(peer).callback);
    // Bytes after the refusal, even a whole right request, are read and dropped.
    peer.send_text("\r\n\r\n" + get("/callback?state=" + std::string(kState)));
    for (int round = 0; round < 5; ++round) EXPECT_FALSE(one_pass().callback);
    EXPECT_EQ(peer.read_to_end(), error_answer("431 Request Header Fields Too Large"));
}

// On the fake clock, idle is accepted at 0 s and refused is answered at 2 s. At 4.999 s both are
// open, at 5 s idle is dropped, and at 7 s refused follows.
TEST_F(LoopbackServerTest, ConnectionsLiveFiveSecondsFromAcceptanceOrFromTheirLastRefusal) {
    LoopbackPeer idle(port_);
    serve_for(idle);
    clock_.advance(2s);
    LoopbackPeer refused(port_);
    refused.send_text(get("/favicon.ico"));
    serve_for(refused);
    EXPECT_EQ(server_->connection_count(), 2u);
    clock_.advance(3s - 1ms);
    one_pass();
    EXPECT_EQ(server_->connection_count(), 2u);
    clock_.advance(1ms);
    one_pass();
    EXPECT_EQ(server_->connection_count(), 1u);
    // A connection that runs out of time without a request is closed with no answer at all.
    EXPECT_EQ(idle.read_to_end(), "");
    clock_.advance(2s);
    one_pass();
    EXPECT_EQ(server_->connection_count(), 0u);
    EXPECT_EQ(refused.read_to_end(), error_answer("404 Not Found"));
}

TEST_F(LoopbackServerTest, ANinthConnectionClosesTheOldestUnansweredAndIdleOnesDelayNothing) {
    std::vector<std::unique_ptr<LoopbackPeer>> peers;
    for (int i = 0; i < 8; ++i) peers.push_back(std::make_unique<LoopbackPeer>(port_));
    // Half a request does not protect the oldest connection; it is still the one that gives way.
    peers[0]->send_text("GET /callback?state=");
    while (server_->connection_count() < 8) one_pass();
    // All eight places are taken by now, so accepting this peer forces one of them out. The other
    // seven stay silent, and the callback must get through regardless.
    LoopbackPeer ninth(port_);
    ninth.send_text(get("/callback?code=late&state=" + std::string(kState)));
    const auto pass = serve_for(ninth);
    ASSERT_TRUE(pass.callback);
    EXPECT_EQ(pass.callback->code, "late");
    EXPECT_EQ(peers[0]->read_to_end(), "");
    EXPECT_EQ(ninth.read_to_end(), loopback_answer("200 OK", page_));
}

TEST_F(LoopbackServerTest, APeerGoneBeforeTheAnswerStillGivesTheCallback) {
    LoopbackPeer gone(port_);
    gone.send_text(get("/callback?code=c&state=" + std::string(kState)));
    gone.close();
    LoopbackServer::Pass pass;
    // The peer's own socket is closed, so there is nothing for serve_for to wait on and the passes
    // run directly.
    for (int round = 0; round < 200 && !pass.callback; ++round) pass = one_pass();
    ASSERT_TRUE(pass.callback);
    EXPECT_EQ(pass.callback->code, "c");
}

TEST_F(LoopbackServerTest, BytesBeyondTheHeadAreReadAwaySoThePageArrivesWhole) {
    LoopbackPeer browser(port_);
    // The 8000 extra bytes follow the head at once, so the server has unread input when it
    // answers.
    browser.send_text(get("/callback?code=c&state=" + std::string(kState)) + std::string(8000, 'x'));
    const auto pass = serve_for(browser);
    ASSERT_TRUE(pass.callback);
    // Closing with unread bytes resets the connection, and a browser may drop the page with it.
    EXPECT_EQ(browser.pending_error(), 0);
    EXPECT_EQ(browser.read_to_end(), loopback_answer("200 OK", page_));
}

TEST(LoopbackAnswerTest, ContentLengthCountsBytes) {
    // Two characters but five bytes in UTF-8: two for "é" and three for "✓".
    const std::string page = "é✓";
    EXPECT_EQ(loopback_answer("200 OK", page),
              "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 5\r\n"
              "Cache-Control: no-store\r\nReferrer-Policy: no-referrer\r\nConnection: close\r\n\r\né✓");
}

TEST(CallbackRequestTest, ReadsOnlyAGetOfTheExactPathWithItsFirstValues) {
    // Bare line feeds are accepted by the reader itself. A name without "=" yields an empty value,
    // so code is "" while the missing state stays absent, and the first iss wins.
    const auto request = read_callback_request(
        "GET /callback?error=access_denied&error_description=End-User+aborted+interaction&iss=x&iss=y&code "
        "HTTP/1.1\nHost: a\n\n");
    EXPECT_TRUE(request.is_callback);
    EXPECT_EQ(request.query,
              (LoopbackCallback{"", {}, "x", "access_denied", "End-User aborted interaction"}));
    const auto invalid = read_callback_request("GET /callback?state=%FF%FE HTTP/1.1\r\n\r\n");
    // Each byte that is not valid UTF-8 turns into its own U+FFFD, three bytes long, so two bad
    // bytes give six.
    EXPECT_EQ(invalid.query.state, "\xEF\xBF\xBD\xEF\xBF\xBD");
    // Only a space may separate the method from the path; a tab does not.
    EXPECT_FALSE(read_callback_request("GET\t/callback HTTP/1.1\r\n\r\n").is_callback);
}

}  // namespace
}  // namespace core_session
