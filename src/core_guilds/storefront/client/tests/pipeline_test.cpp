// Every request's way to the API and back, against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "core_guilds/storefront/client/tests/loopback_api.h"
#include "loopback_server/test_certificates.h"
#include "test_support/temp_dir.h"

namespace core_guilds::storefront::client {
namespace {

using loopback_server::Answer;
using platform::http::Method;
using testing::client_of;
using testing::error_body;
using testing::kProfileBody;

// Follows a URL through its three parts: the base loses its trailing slashes, the path is appended
// as given, and query pairs without a value drop out. When no pair is left, the target has no "?"
// either; a pair with an empty value stays as "empty=".
TEST(PipelineTest, TheUrlIsTheBaseThePathAndTheKeptQueryPairs) {
    loopback_server::Server server;
    server.on("GET", "/api/p/a%20b%2F%C3%A7", {.body = "{}"});
    EXPECT_EQ(encode_path_piece("a b/ç"), "a%20b%2F%C3%A7");
    // "%" is escaped too, so a piece must be encoded exactly once: a second pass would turn "%20"
    // into "%2520".
    EXPECT_EQ(encode_path_piece("AZaz09-._~%+:"), "AZaz09-._~%25%2B%3A");
    const struct {
        std::string base;
        std::vector<QueryPair> query;
        std::string target;  // empty: no request reaches the server
    } cases[] = {
        {server.url("/api"), {}, "/api/p/a%20b%2F%C3%A7"},
        {server.url("/api///"), {}, "/api/p/a%20b%2F%C3%A7"},
        {server.url("/api/"),
         {{"absent", std::nullopt}, {"empty", ""}, {"x", "1 2"}},
         "/api/p/a%20b%2F%C3%A7?empty=&x=1+2"},
        {server.url("/api"), {{"absent", std::nullopt}}, "/api/p/a%20b%2F%C3%A7"},
        {"/", {}, ""},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        // The server is shared by the rows, so "nothing arrived" is an unchanged count, not zero.
        const std::size_t before = server.requests().size();
        const auto client = StorefrontClient::create(c.base, "ua", testing::short_limits());
        const auto answer = client.request(Method::Get, "/p/" + encode_path_piece("a b/ç"), c.query);
        // The bases "/" and "" both end up empty, which leaves "/p/..." with no scheme or host.
        // The call then fails as Transport.
        if (c.target.empty()) {
            ASSERT_FALSE(answer) << c.base;
            EXPECT_EQ(answer.error().kind(), ApiError::Kind::Transport) << c.base;
            EXPECT_EQ(server.requests().size(), before) << c.base;
            continue;
        }
        // GoogleTest evaluates the streamed message only when the assertion fails, so error() is
        // not called on a result that holds an answer.
        ASSERT_TRUE(answer) << c.base << ": " << answer.error().display();
        EXPECT_EQ(server.requests().back().target, c.target) << c.base;
    }
    EXPECT_EQ(StorefrontClient::create("/", "ua").base_url(), "");
}

// Sends the same call through four clients and checks which optional headers arrive. The token and
// the identity belong to a copy, not to the HTTP client that copies share, so setting them on one
// leaves the others alone.
TEST(PipelineTest, HeadersGoOutOnlyWithTheirTokenOrIdentity) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/profile", {.body = std::string(kProfileBody)});
    auto bare = client_of(server);
    auto no_arch = client_of(server);
    no_arch.set_desktop_identity({"0.2.0", "WINDOWS", std::nullopt});
    auto full = client_of(server);
    full.set_desktop_identity({"0.2.0", "WINDOWS", "X86_64"});
    const struct {
        const char* what;
        StorefrontClient client;
        std::string authorization, version, platform, arch;  // empty: not sent
    } cases[] = {
        {"bare", bare, "", "", "", ""},
        {"token only", bare.with_token("tok-1"), "Bearer tok-1", "", "", ""},
        {"identity without arch", no_arch, "", "0.2.0", "WINDOWS", ""},
        {"token and full identity", full.with_token("tok-2"), "Bearer tok-2", "0.2.0", "WINDOWS", "X86_64"},
    };
    for (const auto& c : cases) {
        const auto profile = c.client.profile();
        ASSERT_TRUE(profile) << c.what << ": " << profile.error().display();
        const auto seen = server.requests().back();
        // header() is compared with an empty string when the header should be missing, which alone
        // could not tell "not sent" from "sent empty"; has_header() settles that.
        EXPECT_EQ(seen.has_header("Authorization"), !c.authorization.empty()) << c.what;
        EXPECT_EQ(seen.header("Authorization"), c.authorization) << c.what;
        EXPECT_EQ(seen.has_header("x-tavix-desktop-version"), !c.version.empty()) << c.what;
        EXPECT_EQ(seen.header("x-tavix-desktop-version"), c.version) << c.what;
        EXPECT_EQ(seen.header("x-tavix-desktop-platform"), c.platform) << c.what;
        EXPECT_EQ(seen.has_header("x-tavix-desktop-arch"), !c.arch.empty()) << c.what;
        EXPECT_EQ(seen.header("x-tavix-desktop-arch"), c.arch) << c.what;
        // The user agent is given at creation and goes out whether or not a token or an identity
        // is set.
        EXPECT_EQ(seen.header("User-Agent"), "com.penvor.tavix/0.2.0") << c.what;
        EXPECT_FALSE(seen.has_header("Content-Type")) << c.what;
    }
    EXPECT_FALSE(bare.has_token()) << "the copy carries the token, not the original";
}

// A line break inside a header value would end that header and let the rest, here "X-Evil: 1",
// pass as another one. The call must fail before anything reaches the server, wherever the value
// comes from: token, version or arch.
TEST(PipelineTest, AControlCharacterInAHeaderValueFailsBeforeSending) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/profile", {.body = std::string(kProfileBody)});
    auto bad_identity = client_of(server);
    bad_identity.set_desktop_identity({"0.2.0\r\nX-Evil: 1", "WINDOWS", std::nullopt});
    auto bad_arch = client_of(server);
    // The length is needed: without it the constructor would stop at the NUL and leave "X86",
    // which is a valid value.
    bad_arch.set_desktop_identity({"0.2.0", "WINDOWS", std::string("X86\0", 4)});
    // The token with "\x01" shows that other control characters are refused as well as line
    // breaks.
    const StorefrontClient cases[] = {client_of(server).with_token("tok\nX-Evil: 1"),
                                      client_of(server).with_token("tok\x01"), bad_identity, bad_arch};
    for (const auto& client : cases) {
        const auto profile = client.profile();
        ASSERT_FALSE(profile);
        EXPECT_EQ(profile.error().kind(), ApiError::Kind::Transport);
        // Both bad tokens begin with "tok", so this catches an error text that quotes them. It
        // would also catch a text that merely uses the word "token".
        EXPECT_EQ(profile.error().display().find("tok"), std::string::npos) << profile.error().display();
    }
    EXPECT_EQ(server.arrived(), 0u);
}

// The user agent belongs to the shared HTTP client, so a bad one fails when the first request
// builds that client, not in create. The failure is kept, and copies made with other tokens meet
// the same one.
TEST(PipelineTest, AUserAgentWithANewlineFailsEveryCallOfEveryCopyWithOneText) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/profile", {.body = std::string(kProfileBody)});
    const auto client = StorefrontClient::create(server.url(), "tavix\nX-Evil: 1");
    const StorefrontClient copies[] = {client, client.with_token("t"), client.with_token("u"), client};
    std::set<std::string> texts;
    for (const auto& copy : copies) {
        // The second round asks again after the build has failed, to show that the kept failure is
        // returned with the same text.
        for (int i = 0; i < 2; ++i) {
            const auto profile = copy.profile();
            ASSERT_FALSE(profile);
            EXPECT_EQ(profile.error().kind(), ApiError::Kind::Transport);
            texts.insert(profile.error().display());
        }
    }
    // Eight calls, four copies with two each, must leave a single text in the set.
    EXPECT_EQ(texts,
              std::set<std::string>{"could not reach the API: the user agent holds a control character"});
    EXPECT_EQ(server.arrived(), 0u);
}

TEST(PipelineTest, TheBearerTokenNeverTravelsInTheClear) {
    const struct {
        const char* base;
        const char* text;
    } cases[] = {
        {"http://example.com", "could not reach the API: plain http is allowed only to this computer"},
        {"http://10.0.0.1:8080", "could not reach the API: plain http is allowed only to this computer"},
        {"ftp://127.0.0.1", "could not reach the API: the address is neither http nor https"},
        {"file:///tmp", "could not reach the API: the address is neither http nor https"},
    };
    for (const auto& c : cases) {
        // The short limits keep the test quick if a refusal ever breaks and the client really
        // tries to connect.
        const auto profile =
            StorefrontClient::create(c.base, "ua", testing::short_limits()).with_token("secret").profile();
        ASSERT_FALSE(profile) << c.base;
        EXPECT_EQ(profile.error().display(), c.text) << c.base;
    }
}

// Every way an answer can come back, read as the profile and as a call that wants no body.
TEST(PipelineTest, AnswersBecomeARecordOrTheirKindOfError) {
    loopback_server::Server server;
    // Blanks after a JSON document are allowed, as the row with trailing space shows, so the
    // oversized rows can fail only because of their length.
    const std::string big(4096, ' ');
    const std::string profile(kProfileBody);
    const struct {
        const char* what;
        Answer answer;
        // The profile's outcome: "ok", or the error's display ("Decode" when its text may vary).
        std::string profile;
        // With Skip a 2xx answer is a success as soon as its head is in, so a body that is cut
        // short, stalled, oversized or not JSON makes no difference. Outside 2xx both calls give
        // the same error.
        std::string skipped;  // the bodiless call's outcome, the same way
    } cases[] = {
        {"200 with the record", {.body = profile}, "ok", "ok"},
        {"200 with the record as text/html", {.body = profile, .content_type = "text/html"}, "ok", "ok"},
        {"200 with the record and trailing space", {.body = profile + " \n"}, "ok", "ok"},
        {"204", {.status = 204}, "Decode", "ok"},
        {"empty 200", {.body = ""}, "Decode", "ok"},
        {"200 with HTML", {.body = "<html>hi</html>", .content_type = "text/html"}, "Decode", "ok"},
        {"200 with other JSON", {.body = R"({"id":"u1"})"}, "Decode", "ok"},
        {"200 cut short", {.body = profile, .body_fault = Answer::Body::CutShort}, "Decode", "ok"},
        {"200 stalled",
         {.body = profile, .body_fault = Answer::Body::Stalled, .stall = std::chrono::seconds(3)},
         "Decode",
         "ok"},
        {"200 oversized", {.body = profile + big}, "Decode", "ok"},
        {"401 with an error body",
         {.status = 401, .body = error_body("unauthorized", "token expired")},
         "the API answered 401 unauthorized: token expired",
         "the API answered 401 unauthorized: token expired"},
        {"429 with Retry-After",
         {.status = 429, .body = error_body("rate_limited", "slow down"), .headers = {{"Retry-After", "30"}}},
         "the API answered 429 rate_limited: slow down",
         "the API answered 429 rate_limited: slow down"},
        {"503 empty", {.status = 503}, "the API answered 503 : ", "the API answered 503 : "},
        {"502 with HTML",
         {.status = 502, .body = "<html>bad gateway</html>", .content_type = "text/html"},
         "the API answered 502 : ",
         "the API answered 502 : "},
        {"404 with other JSON",
         {.status = 404, .body = R"({"message":"nope"})"},
         "the API answered 404 : ",
         "the API answered 404 : "},
        {"400 with invalid JSON",
         {.status = 400, .body = R"({"error":{"code":"x")"},
         "the API answered 400 : ",
         "the API answered 400 : "},
        {"500 cut short",
         {.status = 500, .body = error_body("e", "m"), .body_fault = Answer::Body::CutShort},
         "the API answered 500 : ",
         "the API answered 500 : "},
        {"500 stalled",
         {.status = 500,
          .body = error_body("e", "m"),
          .body_fault = Answer::Body::Stalled,
          .stall = std::chrono::seconds(3)},
         "the API answered 500 : ",
         "the API answered 500 : "},
        {"500 oversized",
         {.status = 500, .body = error_body("e", "m") + big},
         "the API answered 500 : ",
         "the API answered 500 : "},
        {"302",
         {.status = 302, .headers = {{"Location", "/elsewhere"}}},
         "the API answered 302 : ",
         "the API answered 302 : "},
        {"late head", {.body = profile, .head_delay = std::chrono::seconds(3)}, "Transport", "Transport"},
    };
    // The 1.5 s limits lie below the 3 s delays of the slow rows. A late head leaves no status to
    // report and becomes Transport; a body that stalls after the head becomes Decode for a 200,
    // and for a 500 the status stays with an empty code and message.
    ClientLimits limits = testing::short_limits();
    // Between the two sizes in play: the profile fits well within 1024 bytes, while the 4096
    // blanks alone exceed it.
    limits.max_body_bytes = 1024;
    int n = 0;
    for (const auto& c : cases) {
        // Gives each row paths of its own on the one server. The first row's client has a base
        // ending in "/case1", so its profile call asks for "/case1/v1/storefront/profile".
        const std::string folder = "/case" + std::to_string(++n);
        server.on("GET", folder + "/v1/storefront/profile", c.answer);
        server.on("PUT", folder + "/bodiless", c.answer);
        const auto client =
            StorefrontClient::create(server.url(folder), "ua", limits).with_token("secret-token");
        const std::size_t before = server.arrived();

        const auto read = client.profile();
        // Goes through request() directly because it needs a PUT that skips the success body on a
        // path no operation has.
        const auto skipped =
            client.request(Method::Put, "/bodiless", {}, std::nullopt, platform::http::SuccessBody::Skip);
        // Generic because the two results hold different types, a profile record and a raw HTTP
        // response. Only Status errors are compared by their full text; the other kinds are
        // reduced to their name.
        const auto outcome = [](const auto& result) -> std::string {
            if (result) return "ok";
            switch (result.error().kind()) {
                case ApiError::Kind::Decode:
                    return "Decode";
                case ApiError::Kind::Transport:
                    return "Transport";
                case ApiError::Kind::Status:
                    return result.error().display();
            }
            // Reached only if a kind without a case is added; the empty string then matches no
            // row.
            return "";
        };
        EXPECT_EQ(outcome(read), c.profile) << c.what;
        EXPECT_EQ(outcome(skipped), c.skipped) << c.what;
        if (!read) {
            EXPECT_EQ(read.error().display().find("secret-token"), std::string::npos) << c.what;
            if (read.error().kind() == ApiError::Kind::Decode) {
                // The reason after this prefix varies with the fault, so only the prefix is fixed.
                EXPECT_TRUE(read.error().display().starts_with("unexpected answer from the API: ")) << c.what;
            }
        }
        // Never a retry, never a redirect followed.
        EXPECT_EQ(server.arrived() - before, 2u) << c.what;
    }
}

// Tries the two checks on a certificate separately: the second row has a trusted authority but the
// wrong host, the third the right host but an authority the system does not know. Either one alone
// must refuse the connection.
TEST(PipelineTest, TlsBelievesOnlyTheTrustedAuthoritysCertificateForTheApisHost) {
    // Declared first and so destroyed last: the certificate files in this folder have to outlast
    // the servers and clients that use them.
    const test_support::TempDir folder;
    const auto certificates = loopback_server::make_test_certificates(folder.path());
    const struct {
        const char* what;
        loopback_server::TlsFiles presented;
        bool trusting;        // the test authority instead of the system's roots
        const char* refused;  // none: the profile comes
    } cases[] = {
        {"this host's, trusted", certificates.server, true, nullptr},
        {"another host's, trusted", certificates.other_host, true,
         "could not reach the API: the server's certificate is for another host name"},
        {"the system's roots", certificates.server, false,
         "could not reach the API: the server's certificate is not from a trusted authority"},
    };
    // The certificate is fixed when a server is constructed, so each row needs a server of its
    // own.
    for (const auto& c : cases) {
        loopback_server::Server server(c.presented);
        server.on("GET", "/v1/storefront/profile", {.body = std::string(kProfileBody)});
        ClientLimits limits = testing::short_limits();
        // Left unset, the system's roots apply. The third row presents the same certificate as the
        // first, so this line alone makes the difference between them.
        if (c.trusting) limits.ca_file = certificates.authority;
        const auto profile = client_of(server, limits).with_token("t").profile();
        if (c.refused == nullptr) {
            EXPECT_TRUE(profile) << c.what << ": " << profile.error().display();
            continue;
        }
        ASSERT_FALSE(profile) << c.what;
        EXPECT_EQ(profile.error().kind(), ApiError::Kind::Transport) << c.what;
        EXPECT_EQ(profile.error().display(), c.refused) << c.what;
        // The certificate is judged during the handshake, before the request and its Authorization
        // header are written, so a refusal leaves the server without a request.
        EXPECT_TRUE(server.requests().empty()) << c.what << ": the token never left";
    }
}

// No request is made before the threads start, so their first calls also compete to build the
// shared HTTP client. Each of the four threads then makes eight calls in turn, 32 in all.
TEST(PipelineTest, CopiesOnSeveralThreadsShareOneClientAndItsConnections) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/profile", {.body = std::string(kProfileBody)});
    const auto client = client_of(server);
    constexpr int kThreads = 4;
    constexpr int kEach = 8;
    std::atomic<int> failures = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The copy is captured by value, so each thread owns its client and token while the HTTP
        // client behind them is shared. Failures are counted in an atomic because the threads may
        // add to it at once.
        threads.emplace_back([copy = client.with_token("tok-" + std::to_string(t)), &failures] {
            for (int i = 0; i < kEach; ++i)
                if (!copy.profile()) ++failures;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures, 0);
    std::set<int> connections;
    for (const auto& request : server.requests()) connections.insert(request.connection);
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kThreads * kEach));
    // A thread has one call in flight at a time, so reused connections never need to exceed four;
    // a new one per request would make 32. Fewer than four is fine, since the threads may not
    // overlap.
    EXPECT_LE(connections.size(), static_cast<std::size_t>(kThreads));
}

// Holds one call waiting for its head, closes the client through a different copy, and checks that
// the held call and a later one both fail with the same text.
TEST(PipelineTest, ClosingEndsACallHeldInTheHeadAndEveryLaterCallOfEveryCopy) {
    loopback_server::Server server;
    server.on("GET", "/v1/storefront/profile",
              {.body = std::string(kProfileBody), .head_delay = std::chrono::seconds(60)});
    // With the short limits the held call could time out by itself after 1.5 s and hide whether
    // the close had ended it.
    const auto client = StorefrontClient::create(server.url(), "ua");  // the real 15 s limits
    // Empty until the call returns. The other thread writes it and this one reads it only after
    // join, so it needs no lock.
    std::optional<ApiResult<GetStorefrontProfileResponse>> held;
    std::thread caller([&] { held = client.with_token("t").profile(); });
    while (server.arrived() == 0) std::this_thread::yield();
    const auto closed_at = std::chrono::steady_clock::now();
    // Called on a third copy with another token: closing acts on what the copies share, not on the
    // copy it is called on.
    client.with_token("other").close();
    caller.join();
    // Far below the 15 s head limit and the 60 s hold: the close ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - closed_at, std::chrono::seconds(10));
    // Checks first that the thread stored a result, then that it is a failure; error() below needs
    // both.
    ASSERT_TRUE(held && !*held);
    EXPECT_EQ(held->error().display(), "could not reach the API: the client was closed");
    const auto later = client.profile();
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error().display(), "could not reach the API: the client was closed");
    // Still only the held call: the later one failed without reaching the server.
    EXPECT_EQ(server.arrived(), 1u);
}

}  // namespace
}  // namespace core_guilds::storefront::client
