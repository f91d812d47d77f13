/*
 * Drives Client over real loopback connections and compares its answers, failure stages and
 * failure texts with what the server sent or saw. Many tests start a loopback_server::Server,
 * register routes or fixed answers, send through a Client from make_client and then look at
 * server.requests(). RawServer takes that server's place where the bytes of the answer must be
 * exact, and closed_port gives an address that refuses the connection. A few tests check
 * names_loopback_host, load_curl and reason_phrase without sending anything.
 */
#include "platform/http/client.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <numeric>
#include <set>
#include <thread>

#include "loopback_server/server.h"
#include "loopback_server/socket.h"
#include "loopback_server/test_certificates.h"
#include "platform/http/curl_functions.h"
#include "platform/http/reason_phrase.h"
#include "test_support/temp_dir.h"

namespace platform::http {
namespace {

Client make_client(ClientOptions options = {.user_agent = "com.penvor.tavix/0.1.0"}) {
    auto client = Client::create(std::move(options));
    // Throws because the ASSERT_ macros work only in functions that return void; GoogleTest
    // reports the exception as a failure of the running test.
    if (!client) throw std::runtime_error(client.error().display());
    return std::move(*client);
}

Request post(std::string url, std::string body) {
    return Request{Method::Post,
                   std::move(url),
                   {{"Content-Type", "application/x-www-form-urlencoded"}},
                   std::move(body)};
}

// A port on 127.0.0.1 where nothing listens: bound, read back and closed again.
int closed_port() {
    const auto bound = loopback_server::bind_loopback(false);
    close(bound.fd);
    return bound.port;
}

// Answers one connection with `answer` as raw bytes, for heads no regular server would send.
class RawServer {
public:
    // The socket is ready before the thread starts, so url() can be used as soon as the
    // constructor returns. A client that connects before accept is reached waits in the socket's
    // queue.
    explicit RawServer(std::string answer) {
        const auto bound = loopback_server::bind_loopback(true);
        fd_ = bound.fd;
        port_ = bound.port;
        // The thread reads fd_ through this. The pointer stays valid because the class can be
        // neither copied nor moved: it holds a std::thread and declares a destructor.
        thread_ = std::thread([this, answer = std::move(answer)] {
            const int peer = accept(fd_, nullptr, nullptr);
            if (peer < 0) return;
            std::string head;
            char buffer[1024];
            // The blank line that ends the head may be split over two reads, so everything
            // gathered so far is searched each time. A peer that closes early, or a failed read,
            // ends the loop too, and the answer is then sent all the same.
            while (head.find("\r\n\r\n") == std::string::npos) {
                const auto got = recv(peer, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            // MSG_NOSIGNAL matters when the client has already gone: the write then fails with an
            // error instead of raising SIGPIPE, which would end the whole test process.
            send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
            // Ends the answer but goes on reading until the client closes. Closing a socket that
            // still has unread bytes can reset the connection, and the client could then lose an
            // answer that was already on its way.
            shutdown(peer, SHUT_WR);
            while (recv(peer, buffer, sizeof buffer, 0) > 0) {
            }
            close(peer);
        });
    }
    ~RawServer() {
        // The thread ends only after a connection has come and gone, so a test that makes a
        // RawServer must also connect to it, or this join waits. The socket is closed after the
        // join because the thread accepts on it.
        thread_.join();
        close(fd_);
    }
    [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(ClientTest, SendsThePostWithItsHeadersAndUserAgentAndReadsTheAnswer) {
    loopback_server::Server server;
    server.routes().Post("/oauth/token", [](const httplib::Request&, httplib::Response& response) {
        response.status = 201;
        response.set_header("X-Answer", "yes");
        response.set_content("{\"ok\":true}", "application/json");
    });
    const auto response = make_client().send(post(server.url("/oauth/token"), "a=1&b=2"));
    ASSERT_TRUE(response) << response.error().text;
    EXPECT_EQ(response->status, 201);
    EXPECT_EQ(response->body, "{\"ok\":true}");
    // Asked for in lower case although it was sent as "X-Answer": header names are compared
    // without regard to case.
    EXPECT_EQ(response->header("x-answer"), "yes");
    EXPECT_EQ(response->header("Content-Type"), "application/json");
    EXPECT_EQ(response->header("missing"), std::nullopt);

    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "a=1&b=2");
    EXPECT_EQ(seen[0].header("User-Agent"), "com.penvor.tavix/0.1.0");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // No Authorization header was sent. The server's record answers a missing header with an empty
    // string, where Response::header gives nullopt.
    EXPECT_EQ(seen[0].header("Authorization"), "");
}

TEST(ClientTest, ARedirectIsAnAnswerAndIsNotFollowed) {
    loopback_server::Server server;
    server.routes().Post("/from", [&](const httplib::Request&, httplib::Response& response) {
        response.set_redirect(server.url("/to"), 302);
    });
    // The target exists, so a client that did follow the redirect would succeed with 200 and leave
    // a second request in the record; both checks below would then fail.
    server.answer("/to", 200, "{}");
    const auto response = make_client().send(post(server.url("/from"), ""));
    ASSERT_TRUE(response) << response.error().text;
    EXPECT_EQ(response->status, 302);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(ClientTest, RedirectsAreFollowedWhenAskedAndEachIsCheckedLikeTheFirst) {
    loopback_server::Server server;
    const auto redirect = [&](const std::string& from, std::string to, int status) {
        // Captures the target and the status by value, because the server calls the handler after
        // this helper has returned.
        const auto handler = [to, status](const httplib::Request&, httplib::Response& response) {
            response.set_redirect(to, status);
        };
        server.routes().Get(from, handler);
        server.routes().Post(from, handler);
    };
    // The table mixes absolute and relative targets. "/loop" points to itself and so never ends,
    // "/away" leaves the loopback host over plain http, and "/see-other" uses 303, which asks for
    // the next request to be a GET.
    redirect("/a", server.url("/b"), 302);
    redirect("/loop", "/loop", 302);
    redirect("/away", "http://example.com/b", 301);
    redirect("/see-other", "/b", 303);
    server.answer("/b", 200, "done");
    const Client client = make_client({.user_agent = "", .max_redirects = 3});

    const auto followed = client.send(Request{Method::Get, server.url("/a")});
    ASSERT_TRUE(followed) << followed.error().text;
    EXPECT_EQ(followed->status, 200);
    EXPECT_EQ(followed->body, "done");
    const auto posted = client.send(post(server.url("/see-other"), "a=1"));
    ASSERT_TRUE(posted) << posted.error().text;
    EXPECT_EQ(posted->body, "done");
    const auto seen = server.requests();
    // Two sends with one redirect each: /a, /b, /see-other, /b. Index 1 is therefore the followed
    // GET and index 3 the request made after the POST.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].path, "/b");
    // An empty user_agent means that the header is left out, not sent empty; header() alone could
    // not tell the two apart.
    EXPECT_FALSE(seen[1].has_header("User-Agent"));
    // The POST became a GET on the way, as 303 demands.
    EXPECT_EQ(seen[3].method, "GET");

    const struct {
        const char* path;
        std::string_view text;
    } refused[] = {
        {"/loop", "the answer redirected more than 3 times"},
        {"/away", "plain http is allowed only to this computer"},
    };
    // "/loop" fails on its fourth redirect, one over max_redirects. "/away" shows that the rule on
    // plain http holds for redirect targets too: its first URL is on the loopback host and passes,
    // and only the target is refused.
    for (const auto& c : refused) {
        const auto response = client.send(Request{Method::Get, server.url(c.path)});
        ASSERT_FALSE(response) << c.path;
        EXPECT_EQ(response.error().text, c.text);
    }
}

TEST(ClientTest, EveryReadOfASuccessIsReportedAndTheEndOnceMore) {
    loopback_server::Server server;
    const std::string body(300000, 'b');
    server.answer("/ok", 200, body, "application/octet-stream");
    server.answer("/missing", 404, body, "application/octet-stream");
    std::vector<std::size_t> reads;
    std::size_t last_total = 0;
    Request request{Method::Get, server.url("/ok")};
    // The callback writes to locals of this test by reference, so the request must not be sent
    // once they are gone. Status and headers are already filled in at the first call, which lets a
    // caller work out progress from Content-Length.
    request.on_read = [&](const Response& so_far, std::size_t bytes) {
        reads.push_back(bytes);
        last_total = so_far.body.size();
        EXPECT_EQ(so_far.status, 200);
        EXPECT_EQ(so_far.header("Content-Length"), std::to_string(body.size()));
    };
    const Client client = make_client();
    ASSERT_TRUE(client.send(request));
    // At least one read with bytes and the closing call with 0. The closing 0 adds nothing to the
    // sum below, which must come to exactly 300000.
    ASSERT_GE(reads.size(), 2u);
    EXPECT_EQ(reads.back(), 0u);
    EXPECT_EQ(std::accumulate(reads.begin(), reads.end(), std::size_t{0}), body.size());
    EXPECT_EQ(last_total, body.size());

    // The same Request is sent again with its callback still set. The 404 comes back as an answer,
    // yet its body is not reported, so the list stays empty.
    reads.clear();
    request.url = server.url("/missing");
    const auto missing = client.send(request);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_TRUE(reads.empty());
}

TEST(ClientTest, AnAnnouncedBodyOverTheCapFailsBeforeItIsRead) {
    // Only the head says how large the body is: the few bytes that follow would fit.
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" +
                  std::string(100, 'x'));
    bool read = false;
    Request request{Method::Get, raw.url()};
    request.on_read = [&](const Response&, std::size_t) { read = true; };
    const auto response = make_client({.user_agent = "t", .max_body_bytes = 1024}).send(request);
    ASSERT_FALSE(response);
    // The stage is Body and the status is known, because the head arrived whole; it is the
    // announced 5000 bytes against a cap of 1024 that ends the request.
    EXPECT_EQ(response.error().stage, FailureStage::Body);
    EXPECT_EQ(response.error().status, 200);
    EXPECT_EQ(response.error().text, "the answer is larger than 1024 bytes");
    EXPECT_FALSE(read);
}

TEST(ClientTest, ASkippedSuccessBodyIsNotReadButAFailureBodyIs) {
    loopback_server::Server server;
    server.answer("/ok", 200, std::string(100000, 'x'));
    server.answer("/bad", 400, "{\"error\":\"invalid_request\"}");
    const Client client = make_client();
    Request request = post(server.url("/ok"), "");
    // Stays set for the second send as well. The 400 body is read all the same, so the caller
    // still gets the server's explanation of the error.
    request.success_body = SuccessBody::Skip;
    const auto ok = client.send(request);
    ASSERT_TRUE(ok) << ok.error().text;
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, "");
    request.url = server.url("/bad");
    const auto bad = client.send(request);
    ASSERT_TRUE(bad) << bad.error().text;
    EXPECT_EQ(bad->body, "{\"error\":\"invalid_request\"}");
}

TEST(ClientTest, ABodyOverTheCapFailsAfterTheHead) {
    loopback_server::Server server;
    // Here all 2048 bytes are really sent, twice the cap, while the raw answer in the test above
    // only announces too many.
    server.answer("/big", 200, std::string(2048, 'x'));
    const auto response = make_client({.user_agent = "t", .max_body_bytes = 1024})
                              .send(Request{Method::Get, server.url("/big")});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::Body);
    EXPECT_EQ(response.error().status, 200);
    EXPECT_EQ(response.error().text, "the answer is larger than 1024 bytes");
}

// The body's room, read after each read: an endless answer without a length never gets room past the cap,
// and no growth copies more than the cap holds (the old room, and as much again in the new); an announced
// length is reserved before the first read, once.
TEST(ClientTest, TheBodysRoomNeverPassesTheCapAndAnAnnouncedLengthIsReservedOnce) {
    // 4 << 20 is 4194304, the number in the expected text. The body that fits is 3 << 20, or
    // 3145728 bytes: under the cap, but more than half of it, so doubling the room again and again
    // would go past the cap.
    constexpr std::size_t kCap = 4 << 20;
    constexpr std::size_t kAnnounced = 3 << 20;
    loopback_server::Server server;
    server.routes().Get("/endless", [](const httplib::Request&, httplib::Response& response) {
        // This provider never calls done(), so the answer has no end of its own. Once the client
        // has given up and closed, write fails, and returning its false ends the handler.
        response.set_chunked_content_provider("application/octet-stream",
                                              [](std::size_t, httplib::DataSink& sink) {
                                                  const std::string chunk(64 * 1024, 'e');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    server.routes().Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider("application/octet-stream",
                                              [](std::size_t offset, httplib::DataSink& sink) {
                                                  // 3 MiB in chunks of 64 KiB makes 48 writes; at
                                                  // offset 3145728 the provider reports the end.
                                                  if (offset >= kAnnounced) {
                                                      sink.done();
                                                      return true;
                                                  }
                                                  const std::string chunk(64 * 1024, 'c');
                                                  return sink.write(chunk.data(), chunk.size());
                                              });
    });
    server.answer("/announced", 200, std::string(kAnnounced, 'a'), "application/octet-stream");
    const struct {
        const char* path;
        bool fits;
        bool announced;
    } cases[] = {
        {"/endless", false, false},
        {"/chunked", true, false},
        {"/announced", true, true},
    };
    const Client client = make_client({.user_agent = "t", .max_body_bytes = kCap});
    for (const auto& c : cases) {
        std::vector<std::size_t> rooms;
        Request request{Method::Get, server.url(c.path)};
        request.on_read = [&](const Response& so_far, std::size_t) {
            // Notes the capacity only when it differs from the last one, so each entry after the
            // first stands for one growth of the body.
            if (rooms.empty() || rooms.back() != so_far.body.capacity())
                rooms.push_back(so_far.body.capacity());
        };
        const auto response = client.send(request);
        ASSERT_EQ(response.has_value(), c.fits) << c.path;
        if (!c.fits) {
            EXPECT_EQ(response.error().text, "the answer is larger than 4194304 bytes");
        }
        // Each case must have reported at least one read, or the loop below would check nothing
        // and pass.
        ASSERT_FALSE(rooms.empty()) << c.path;
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            EXPECT_LE(rooms[i], kCap) << c.path << " room " << i;
            if (i > 0) {
                // While a string grows, the old and the new room exist together. Growing from 2
                // MiB passes, since 2 * 2 MiB is just the cap; growing from 3 MiB would need 6 MiB
                // and fails.
                EXPECT_LE(2 * rooms[i - 1], kCap) << c.path << " grew from " << rooms[i - 1];
            }
        }
        if (c.announced) {
            // A single entry equal to the announced length means that the room was complete at the
            // first read and did not change after it.
            EXPECT_EQ(rooms, std::vector<std::size_t>{kAnnounced}) << c.path;
        }
    }
}

TEST(ClientTest, AContentLengthThatIsNoNumberFailsTheHead) {
    // A lenient parser would stop at the comma and take the length as 1. The header is refused
    // instead, and the failure counts as Transport, not Body.
    RawServer raw("HTTP/1.1 200 OK\r\nContent-Length: 1,000\r\nConnection: close\r\n\r\n{}");
    const auto response = make_client().send(Request{Method::Get, raw.url()});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::Transport);
    EXPECT_EQ(response.error().text, "the answer's Content-Length is not a number");
}

// A peer is believed only with a certificate from a trusted authority for the host the URL names.
TEST(ClientTest, HttpsBelievesOnlyATrustedCertificateForTheHostReached) {
    const test_support::TempDir folder;
    const auto certificates = loopback_server::make_test_certificates(folder.path());
    // Each refused row differs from the first in one thing: the second presents a certificate for
    // another host, the third leaves out the trusted authority. The failure text thus shows which
    // check spoke.
    const struct {
        const char* what;
        loopback_server::TlsFiles presented;
        std::optional<std::filesystem::path> trusted;
        const char* failure;  // none: the answer comes
    } cases[] = {
        {"this host's, trusted", certificates.server, certificates.authority, nullptr},
        {"another host's, trusted", certificates.other_host, certificates.authority,
         "the server's certificate is for another host name"},
        {"this host's, of an authority the system does not know", certificates.server, std::nullopt,
         "the server's certificate is not from a trusted authority"},
    };
    for (const auto& c : cases) {
        // A new server for each case, because the certificate is given at construction; its record
        // of requests starts empty too.
        loopback_server::Server server(c.presented);
        server.answer("/x", 200, "{}");
        const auto got =
            make_client({.user_agent = "t", .ca_file = c.trusted}).send({.url = server.url("/x")});
        if (c.failure == nullptr) {
            ASSERT_TRUE(got) << c.what << ": " << got.error().text;
            EXPECT_EQ(got->status, 200) << c.what;
            continue;
        }
        ASSERT_FALSE(got) << c.what;
        EXPECT_EQ(got.error().stage, FailureStage::Transport) << c.what;
        EXPECT_EQ(got.error().text, c.failure) << c.what;
        // The certificate is checked during the TLS handshake, before any HTTP bytes, so a refused
        // server must not have seen a request.
        EXPECT_TRUE(server.requests().empty()) << c.what << ": nothing was sent";
    }
}

TEST(ClientTest, RefusedRequestsFailBeforeAnyConnectionAndNameNoUrl) {
    loopback_server::Server server;
    server.answer("/x", 200, "{}");
    const Client client = make_client();
    const struct {
        Request request;
        std::string_view text;
    } cases[] = {
        {Request{Method::Get, "http://example.com/oauth/token?code=secret"},
         "plain http is allowed only to this computer"},
        {Request{Method::Get, "ftp://127.0.0.1/x"}, "the address is neither http nor https"},
        {Request{Method::Get, "127.0.0.1 oauth token"}, "the address is not a valid URL"},
        {Request{Method::Get, server.url("/x"), {{"X-Token", "a\r\nInjected: 1"}}},
         "the request header X-Token holds a control character"},
        {Request{Method::Get, server.url("/x"), {{"X-Token", std::string("a\0b", 3)}}},
         "the request header X-Token holds a control character"},
        {Request{Method::Get, server.url("/x"), {{"X-Token", "a\x01b"}}},
         "the request header X-Token holds a control character"},
        {Request{Method::Get, server.url("/x"), {{"X-Token", "a\x7f"}}},
         "the request header X-Token holds a control character"},
        {Request{Method::Get, "http://128.0.0.1/x"}, "plain http is allowed only to this computer"},
        {Request{Method::Get, "http://10.0.0.1/x"}, "plain http is allowed only to this computer"},
        {Request{Method::Get, server.url("/x"), {{"Bad Name", "v"}}}, "a request header has an invalid name"},
    };
    for (const auto& c : cases) {
        const auto response = client.send(c.request);
        ASSERT_FALSE(response) << c.request.url;
        EXPECT_EQ(response.error().stage, FailureStage::Transport);
        // Compares the whole text, so neither the URL nor the code in its query can appear in a
        // failure without breaking the test.
        EXPECT_EQ(response.error().text, c.text);
    }
    // The header rows point at this live server, so a request that slipped through would show up
    // here. One check after the loop covers them all.
    EXPECT_TRUE(server.requests().empty());
}

TEST(ClientTest, AnUnreachableServerFailsWithTheLibrarysTextWithoutTheUrl) {
    const std::string url = "http://127.0.0.1:" + std::to_string(closed_port()) + "/oauth/token";
    const auto response = make_client().send(post(url, "code=secret"));
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().stage, FailureStage::Transport);
    EXPECT_EQ(response.error().text, "couldn't connect to server");
    // Follows from the comparison above, but states the rule by itself: it must still hold if the
    // library's wording, and with it the expected text, changes.
    EXPECT_EQ(response.error().text.find("127.0.0.1"), std::string::npos);
}

TEST(ClientTest, AUserAgentWithAControlCharacterCannotBuildAClient) {
    // The third agent is built with its length, 7: five letters, the NUL and the "x". Without the
    // length the string would end at the NUL and be valid.
    for (const std::string& agent : {std::string("tavix\r\nX-Evil: 1"), std::string("tavix\n"),
                                     std::string("tavix\0x", 7), std::string("tavix\x1b[0m")}) {
        // The agent is checked when the client is made, so no Client exists that could send such a
        // header. create is called directly because make_client would throw.
        const auto client = Client::create({.user_agent = agent});
        ASSERT_FALSE(client);
        EXPECT_EQ(client.error().display(), "the user agent holds a control character");
    }
}

TEST(ClientTest, ATabMayStandInAHeaderValue) {
    loopback_server::Server server;
    server.answer("/x", 200, "{}");
    // The tab is a control character too, yet a legal one inside a header value, so the check has
    // to let it through unchanged.
    ASSERT_TRUE(make_client().send(Request{Method::Get, server.url("/x"), {{"X-Note", "a\tb"}}}));
    EXPECT_EQ(server.requests().at(0).header("X-Note"), "a\tb");
}

TEST(ClientTest, PlainHttpReachesEveryLoopbackAddress) {
    // Nothing listens there, so the send got as far as connecting.
    const std::string url = "http://127.9.8.7:" + std::to_string(closed_port()) + "/x";
    const auto response = make_client().send(Request{Method::Get, url});
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().text, "couldn't connect to server");
}

TEST(ClientTest, WhichUrlsNameThisComputer) {
    // Scheme, port and path play no part, and the case of "localhost" does not matter. An IPv6
    // address stands in brackets.
    for (const char* url : {"http://127.0.0.1:8080/v1", "https://127.200.3.4", "http://localhost/",
                            "http://LOCALHOST:1", "http://[::1]:9/x"}) {
        EXPECT_TRUE(names_loopback_host(url)) << url;
    }
    // Two of these only begin with a loopback name and belong to other hosts, so comparing
    // prefixes would be wrong. Text that is no URL, or empty, gives false rather than an error.
    for (const char* url : {"https://api.example.com", "http://128.0.0.1/", "http://localhost.example.com/",
                            "http://127.0.0.1.example.com/", "http://[::2]/", "not a url", ""}) {
        EXPECT_FALSE(names_loopback_host(url)) << url;
    }
}

// The library is loaded when first needed: every request above went through that path.
TEST(ClientTest, TheLibraryIsLoadedByItsNameAndAMissingOneIsNamed) {
    // Calls load_curl directly, so the failure does not touch the result that curl_functions keeps
    // for the process.
    auto absent = load_curl("libtavix-absent-curl.so.4");
    ASSERT_FALSE(absent);
    // The part after the colon is the dynamic loader's own message, passed on behind the name of
    // the library.
    EXPECT_EQ(absent.error().display(),
              "could not load libtavix-absent-curl.so.4: cannot open shared object file: No such file or "
              "directory");
    auto loaded = load_curl(kCurlLibrary);
    ASSERT_TRUE(loaded) << loaded.error().display();
    // The last name that load_curl looks up, so the table was filled to its end.
    EXPECT_NE(loaded->curl_url_set, nullptr);
}

TEST(ClientTest, PutAndDeleteCarryTheirMethodAndBody) {
    loopback_server::Server server;
    server.on("PUT", "/r", {.status = 204});
    server.on("DELETE", "/r", {.status = 204});
    const Client client = make_client();
    ASSERT_TRUE(client.send(
        Request{Method::Put, server.url("/r"), {{"Content-Type", "application/json"}}, "{\"a\":1}"}));
    // Sent without a body; the server must see an empty one, and nothing left over from the PUT
    // before it on the same client.
    ASSERT_TRUE(client.send(Request{Method::Delete, server.url("/r")}));
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
    EXPECT_EQ(seen[1].method, "DELETE");
    EXPECT_EQ(seen[1].body, "");
}

TEST(ClientTest, TheHeadAndTheBodyEachHaveTheirOwnTimeLimit) {
    using namespace std::chrono_literals;
    loopback_server::Server server;
    const std::string body(1000, 'x');
    // Each fault lasts until the server stops, so only the short limit can end its request; the long
    // one is there to be not met: what arrives in time must never hit it, however busy the machine.
    server.on("GET", "/late-head", {.body = "{}", .head_delay = 600s});
    server.on("GET", "/stalled",
              {.body = body, .body_fault = loopback_server::Answer::Body::Stalled, .stall = 600s});
    server.on("GET", "/cut", {.body = body, .body_fault = loopback_server::Answer::Body::CutShort});
    // Both clients switch the overall timeout off, so only the head and body limits can act. Each
    // has one limit of 1 s and the other of 60 s, which shows which of the two ended a request.
    const Client short_head =
        make_client({.user_agent = "t", .timeout = std::nullopt, .head_timeout = 1s, .body_timeout = 60s});
    const Client short_body =
        make_client({.user_agent = "t", .timeout = std::nullopt, .head_timeout = 60s, .body_timeout = 1s});
    const auto late = short_head.send(Request{Method::Get, server.url("/late-head")});
    ASSERT_FALSE(late);
    // No head arrived, so the stage is Transport. The stalled body below ends with the same text,
    // but with stage Body and the status 200 that had already been read.
    EXPECT_EQ(late.error().stage, FailureStage::Transport);
    EXPECT_EQ(late.error().text, "timeout was reached");

    const auto stalled = short_body.send(Request{Method::Get, server.url("/stalled")});
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error().stage, FailureStage::Body);
    EXPECT_EQ(stalled.error().status, 200);
    EXPECT_EQ(stalled.error().text, "timeout was reached");

    const auto cut = short_body.send(Request{Method::Get, server.url("/cut")});
    ASSERT_FALSE(cut);
    // An answer that breaks off is a failure with its status, not a success with a shorter body.
    EXPECT_EQ(cut.error().stage, FailureStage::Body);
    EXPECT_EQ(cut.error().status, 200);
}

TEST(ClientTest, CopiesOnSeveralThreadsReuseTheirConnections) {
    loopback_server::Server server;
    server.answer("/x", 200, "{}");
    const Client client = make_client();
    constexpr int kThreads = 4;
    constexpr int kEach = 10;
    std::vector<std::thread> threads;
    std::atomic<int> failures = 0;
    for (int t = 0; t < kThreads; ++t) {
        // Each thread owns a copy of the client, while the server and the counter are shared by
        // reference; the joins below keep both alive long enough. Failures are counted in an
        // atomic, because an ASSERT_ here would only leave the lambda and not the test.
        threads.emplace_back([copy = client, &server, &failures] {
            for (int i = 0; i < kEach; ++i)
                if (!copy.send(Request{Method::Get, server.url("/x")})) ++failures;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kEach));
    // Without reuse, each of the 4 * 10 = 40 requests would bring a connection of its own and the
    // set would hold 40 entries.
    std::set<int> connections;
    for (const auto& request : seen) connections.insert(request.connection);
    // At most one connection per thread that sent at the same time.
    EXPECT_LE(connections.size(), static_cast<std::size_t>(kThreads));
}

TEST(ClientTest, ClosingEndsACallInFlightAndEveryLaterOne) {
    loopback_server::Server server;
    server.on("GET", "/held", {.body = "{}", .head_delay = std::chrono::seconds(60)});
    // Without an overall timeout, the close below is what ends the call early.
    const Client client = make_client({.user_agent = "t", .timeout = std::nullopt});
    std::optional<std::expected<Response, Failure>> held;
    std::thread caller([&] { held = client.send(Request{Method::Get, server.url("/held")}); });
    // Wait until the server holds the request, then close a copy.
    while (server.arrived() == 0) std::this_thread::yield();
    const auto closed_at = std::chrono::steady_clock::now();
    // The copy is a temporary and gone after this statement, yet its close must reach the call
    // made through client: copies share the state that close acts on.
    Client(client).close();
    caller.join();
    // Far less than the 60 s the server holds the head: the call did not wait for it.
    EXPECT_LT(std::chrono::steady_clock::now() - closed_at, std::chrono::seconds(30));
    // Read only after the join, so there is no race with the caller thread. The outer test asks
    // whether send returned at all, the inner one whether it returned a failure.
    ASSERT_TRUE(held && !*held);
    EXPECT_EQ(held->error().stage, FailureStage::Transport);
    EXPECT_EQ(held->error().text, "the client was closed");

    // Uses the held route again: a call that was still sent would wait for the delayed head
    // instead of failing with this text.
    const auto later = client.send(Request{Method::Get, server.url("/held")});
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().text, "the client was closed");
}

TEST(ClientTest, ReasonPhrasesAreTheStandardOnes) {
    EXPECT_EQ(reason_phrase(401), "Unauthorized");
    EXPECT_EQ(reason_phrase(302), "Found");
    EXPECT_EQ(reason_phrase(500), "Internal Server Error");
    // 599 lies in the range of server errors but has no phrase, and 0 is no HTTP status at all;
    // both give nothing instead of a made-up text.
    EXPECT_EQ(reason_phrase(599), std::nullopt);
    EXPECT_EQ(reason_phrase(0), std::nullopt);
}

}  // namespace
}  // namespace platform::http
