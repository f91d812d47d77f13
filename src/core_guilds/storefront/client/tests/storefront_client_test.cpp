// The client against a real HTTP server on loopback.
#include <gtest/gtest.h>

#include "core_guilds/storefront/client/storefront_client.h"
#include "loopback_server/server.h"

namespace core_guilds::storefront::client {
namespace {

// Two optional keys, phone and avatarUrl, are null here while the required ones all have values,
// so reading this body also shows that null is accepted where a member is optional.
constexpr std::string_view kProfile =
    R"({"id":"u1","email":"ana@example.com","username":"ana","name":"Ana","phone":null,"avatarUrl":null,)"
    R"("ageConfirmationRequired":false})";

TEST(StorefrontClientTest, AProfileRequestCarriesTheTokenAndTheIdentity) {
    loopback_server::Server server;
    server.answer("/api/v1/storefront/profile", 200, std::string(kProfile));
    // The three trailing slashes must go: with them kept, the request path would start with
    // /api/// and miss the answer registered above under /api/v1/storefront/profile.
    auto client = StorefrontClient::create(server.url("/api///"), "com.penvor.tavix/0.2.0");
    EXPECT_EQ(client.base_url(), server.url("/api"));
    // The identity is set before with_token makes its copy, and the header checks below read the
    // request sent by that copy, so they also show that the identity is carried over.
    client.set_desktop_identity({"0.2.0", "WINDOWS", "X86_64"});
    const auto signed_in = client.with_token("tok-123");
    EXPECT_FALSE(client.has_token()) << "the copy carries the token, not the original";

    const auto profile = signed_in.profile();
    ASSERT_TRUE(profile) << profile.error().display();
    EXPECT_EQ(profile->email, "ana@example.com");
    EXPECT_EQ(profile->name, "Ana");

    // Exactly one request is expected, so a retry or an extra call would fail here. The assertion
    // also guards the requests[0] accesses that follow.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(requests[0].header("User-Agent"), "com.penvor.tavix/0.2.0");
    EXPECT_EQ(requests[0].header("x-tavix-desktop-version"), "0.2.0");
    EXPECT_EQ(requests[0].header("x-tavix-desktop-platform"), "WINDOWS");
    EXPECT_EQ(requests[0].header("x-tavix-desktop-arch"), "X86_64");

    // Without a token or an identity none of those headers goes out.
    ASSERT_TRUE(StorefrontClient::create(server.url("/api"), "ua").profile());
    // The server has now recorded both calls, and back() is the later one. Plain auto copies the
    // request, so it does not depend on the list that requests() returned.
    const auto bare = server.requests().back();
    EXPECT_EQ(bare.header("Authorization"), "");
    EXPECT_EQ(bare.header("x-tavix-desktop-platform"), "");
}

TEST(StorefrontClientTest, FailuresBecomeTheirKindOfError) {
    loopback_server::Server server;
    // Each row is one answer and the error it must become. A body that is no error body leaves
    // code and message empty, so "oops" with 500 is displayed as "the API answered 500 : ".
    const struct {
        const char* what;
        int status;
        std::string body;
        ApiError::Kind kind;
        // This is what the error reports, not what the server sent: the unreadable profile arrives
        // with 200 but its error has status 0.
        std::uint16_t error_status;
        // An empty text skips the exact comparison for that row; the check for the token still
        // runs.
        std::string display;
    } cases[] = {
        {"refused with an error body", 401, R"({"error":{"code":"unauthorized","message":"token expired"}})",
         ApiError::Kind::Status, 401, "the API answered 401 unauthorized: token expired"},
        {"too old", 426, R"({"error":{"code":"upgrade_required","message":"update"}})",
         ApiError::Kind::Status, 426, "the API answered 426 upgrade_required: update"},
        {"refused without an error body", 500, "oops", ApiError::Kind::Status, 500,
         "the API answered 500 : "},
        {"an unreadable profile", 200, R"({"id":"u1"})", ApiError::Kind::Decode, 0, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A folder per case: the server keeps the first answer given for a path.
        const std::string folder = "/case" + std::to_string(++n);
        server.answer(folder + "/v1/storefront/profile", c.status, c.body);
        // The token is given so that the last check of the loop has something to look for in the
        // error text.
        const auto profile =
            StorefrontClient::create(server.url(folder), "ua").with_token("secret-token").profile();
        // A failed assertion leaves the whole test, so the remaining rows would not run. It also
        // keeps error() from being called on a success.
        ASSERT_FALSE(profile) << c.what;
        EXPECT_EQ(profile.error().kind(), c.kind) << c.what;
        EXPECT_EQ(profile.error().status(), c.error_status) << c.what;
        if (!c.display.empty()) {
            EXPECT_EQ(profile.error().display(), c.display) << c.what;
        }
        EXPECT_EQ(profile.error().display().find("secret-token"), std::string::npos) << c.what;
    }

    // Nobody listening.
    const auto unreachable = StorefrontClient::create("http://127.0.0.1:1", "ua").profile();
    ASSERT_FALSE(unreachable);
    EXPECT_EQ(unreachable.error().kind(), ApiError::Kind::Transport);
    // Only the opening words are compared, since the rest of the text is left open by this test.
    EXPECT_TRUE(unreachable.error().display().starts_with("could not reach the API: "))
        << unreachable.error().display();
}

}  // namespace
}  // namespace core_guilds::storefront::client
