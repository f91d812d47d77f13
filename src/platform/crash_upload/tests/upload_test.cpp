/*
 * Tests a single upload against a loopback server, over plain HTTP and TLS, and against a bare
 * listening socket. They check what is put on the wire, how the status or a failure turns into a
 * result, and that bad input stops before any request is sent. The request log kept by the server
 * tells a refused upload from one that was delivered and then rejected.
 */
#include "platform/crash_upload/upload.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <future>

#include "loopback_server/server.h"
#include "loopback_server/socket.h"
#include "loopback_server/test_certificates.h"
#include "platform/crash_upload/tests/report_fixture.h"
#include "test_support/temp_dir.h"

namespace platform::crash_upload {
namespace {

using testing::panic_report;

// Flattens a result into one string, with the error's causes included, so that a failed comparison
// prints the whole chain.
std::string error_of(const base::Result<void>& result) {
    return result ? "success" : result.error().display();
}

TEST(UploadTest, PostsTheCompactJsonAndTheStatusDecides) {
    struct Case {
        int status;
        const char* outcome;  // "success" or the error's own text
    };
    // Both ends of the rule are covered: 2xx succeeds with or without a body, while a redirect is
    // reported as an answer and not followed. 599 has no standard name, which tests the text for
    // an unknown status.
    const Case cases[] = {
        {204, "success"},
        {200, "success"},
        {500, "the crash report endpoint answered 500 Internal Server Error"},
        {599, "the crash report endpoint answered 599 <unknown status code>"},
        {302, "the crash report endpoint answered 302 Found"},
    };
    test_support::TempDir temp;
    const auto certificates = loopback_server::make_test_certificates(temp.path());
    for (const bool https : {false, true}) {
        // Without certificate files the server speaks plain HTTP; with them the same cases run
        // over TLS.
        loopback_server::Server server(https ? std::optional(certificates.server) : std::nullopt);
        for (const auto& c : cases) {
            const std::string path = "/crash/" + std::to_string(c.status);
            // A 204 answer may not carry a body, so that case sends none.
            server.answer(path, c.status, c.status == 204 ? "" : "a body nobody reads");
            const auto report = panic_report("boom " + std::to_string(c.status));
            const auto sent =
                upload_crash_report(server.url(path), report, {.ca_file = certificates.authority});
            // Takes the error's own text without its causes, unlike error_of.
            const std::string got = sent ? "success" : sent.error().text;
            EXPECT_EQ(got, c.outcome) << server.url(path);
            // The server is shared by the cases and its log grows, so the newest request is the
            // one to look at.
            const auto seen = server.requests();
            ASSERT_FALSE(seen.empty());
            EXPECT_EQ(seen.back().method, "POST");
            EXPECT_EQ(seen.back().body, report.to_compact_json());
            EXPECT_EQ(seen.back().header("Content-Type"), "application/json");
            EXPECT_EQ(seen.back().header("User-Agent"), "com.penvor.tavix/0.2.0");
        }
    }
}

TEST(UploadTest, AnOlderReportTravelsWithItsOwnVersion) {
    loopback_server::Server server;
    server.answer("/crash", 204, "");
    ASSERT_TRUE(upload_crash_report(server.url("/crash"), panic_report("old", "0.1.3")));
    ASSERT_EQ(server.requests().size(), 1u);
    // The version in the header is that of the report, not of the program now running.
    EXPECT_EQ(server.requests()[0].header("User-Agent"), "com.penvor.tavix/0.1.3");
}

TEST(UploadTest, AVersionWithALineBreakCannotStartTheClient) {
    loopback_server::Server server;
    server.answer("/crash", 204, "");
    // A bare CR or LF must be refused as well as the pair, since the version ends up in a header
    // line. The first value would otherwise add a header of its own.
    for (const char* version : {"0.2.0\r\nX-Injected: 1", "0.2.0\n", "0.2.0\r"}) {
        const auto sent = upload_crash_report(server.url("/crash"), panic_report("boom", version));
        ASSERT_FALSE(sent);
        EXPECT_EQ(sent.error().text, "could not start the HTTP client");
        EXPECT_NE(sent.error().cause, nullptr) << "the client's own error is its cause";
    }
    // The upload failed before anything was sent, so the server saw no request.
    EXPECT_TRUE(server.requests().empty());
}

// A socket that listens on 127.0.0.1 and is never served: whatever connects stays in its queue.
class Listener {
public:
    Listener() : socket_(loopback_server::bind_loopback(true, true)) {}
    ~Listener() { close(socket_.fd); }
    // A copy would hold the same descriptor, and both destructors would close it.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    [[nodiscard]] int port() const { return socket_.port; }
    // The kernel completes connections to a listening socket by itself, so one can be found in the
    // queue although no server code has run.
    [[nodiscard]] bool connected() const { return loopback_server::take_connection(socket_.fd); }

private:
    loopback_server::BoundSocket socket_;
};

TEST(UploadTest, AnEndpointThatIsNoUrlReachesNothing) {
    Listener listener;
    const std::string port = std::to_string(listener.port());
    // The rows are plain words, an address without a scheme, a space in the path, a scheme other
    // than HTTP, and an empty text. Three of them name the listener's real port, so a lenient
    // parser would be caught connecting to it.
    for (const std::string& endpoint : std::vector<std::string>{"not a url", "127.0.0.1:" + port + "/crash",
                                                                "http://127.0.0.1:" + port + "/a b",
                                                                "ftp://127.0.0.1:" + port + "/crash", ""}) {
        const auto sent = upload_crash_report(endpoint, panic_report("boom"));
        ASSERT_FALSE(sent) << endpoint;
        EXPECT_EQ(sent.error().text, "could not reach the crash report endpoint") << endpoint;
        EXPECT_FALSE(listener.connected()) << endpoint;
    }
    // This URL is valid but nobody answers, so the short timeout is what ends the call.
    const auto unanswered = upload_crash_report("http://127.0.0.1:" + port + "/crash", panic_report("boom"),
                                                {.timeout = std::chrono::milliseconds(100)});
    EXPECT_FALSE(unanswered);
    EXPECT_TRUE(listener.connected()) << "a real URL does connect, so the listener sees connections";
}

TEST(UploadTest, AnAnswerAfterTheLimitIsNoAnswer) {
    loopback_server::Server server;
    std::promise<void> client_gave_up;
    // The handler is stored as a copyable function object, and a shared_future can be copied where
    // a plain future cannot.
    const auto gave_up = client_gave_up.get_future().share();
    server.routes().Post("/slow", [gave_up](const httplib::Request&, httplib::Response& response) {
        // Waiting for the client to give up, rather than sleeping, makes the answer late however
        // slow the machine is.
        gave_up.wait();
        response.status = 204;
    });
    const auto sent = upload_crash_report(server.url("/slow"), panic_report("boom"),
                                          {.timeout = std::chrono::milliseconds(200)});
    // Releases the handler before the assertions, so that an early return does not leave it
    // waiting for this value.
    client_gave_up.set_value();
    ASSERT_FALSE(sent);
    EXPECT_EQ(sent.error().text, "could not reach the crash report endpoint");
    EXPECT_TRUE(error_of(sent).starts_with("could not reach the crash report endpoint: ")) << error_of(sent);
}

TEST(UploadTest, OnlyATrustedCertificateForTheEndpointsHostIsAnAnswer) {
    test_support::TempDir temp;
    const auto certificates = loopback_server::make_test_certificates(temp.path());
    // In the first case the test authority is not passed on, so the system's roots do not know the
    // certificate. In the second the authority is trusted, which leaves the host name as the one
    // thing wrong.
    const struct {
        const char* what;
        loopback_server::TlsFiles presented;
        std::optional<std::filesystem::path> trusted;
        const char* refused;
    } cases[] = {
        {"the system's roots", certificates.server, std::nullopt,
         "could not reach the crash report endpoint: the server's certificate is not from a trusted "
         "authority"},
        {"another host's certificate", certificates.other_host, certificates.authority,
         "could not reach the crash report endpoint: the server's certificate is for another host name"},
    };
    for (const auto& c : cases) {
        loopback_server::Server server(c.presented);
        server.answer("/crash", 204, "");
        const auto sent =
            upload_crash_report(server.url("/crash"), panic_report("boom"), {.ca_file = c.trusted});
        EXPECT_EQ(error_of(sent), c.refused) << c.what;
        // The check fails during the TLS handshake, before the report itself is sent.
        EXPECT_TRUE(server.requests().empty()) << c.what;
    }
}

}  // namespace
}  // namespace platform::crash_upload
