/*
 * Plays the issuer, the API and the browser for the account tests over real loopback HTTP. The
 * route handlers read settings that the test changes while requests may be running, so both sides
 * take the same mutex. A test can refuse tokens, hold their answers back or set the profile
 * answer, then count the requests by path. The function at the end takes the authorize URL the
 * program opened and calls its redirect address as a browser would.
 */
#pragma once

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "feature_account/api_config.h"
#include "loopback_server/server.h"
#include "platform/http/client.h"
#include "platform/http/form.h"

// Tests only: links the loopback_server test tool.
namespace feature_account::testing {

// The issuer and the API in one loopback server: tokens "at-N" and "rt-N" from /oauth/token, revocations
// counted, and a profile answer the test sets.
class FakeIssuerAndApi {
public:
    FakeIssuerAndApi() {
        server.routes().Post("/oauth/token", [this](const httplib::Request&, httplib::Response& response) {
            // The future is copied out under the lock and waited on after it is released. Waiting
            // inside the lock would block the setters and the profile route for as long as the
            // answer is held.
            std::optional<std::shared_future<void>> hold;
            {
                const std::lock_guard lock(mutex);
                // A refusal returns before the counter moves and before the hold is read, so it
                // uses up no token number and is sent at once.
                if (refuse_refresh) {
                    response.status = 400;
                    response.set_content(R"({"error":"invalid_grant"})", "application/json");
                    return;
                }
                // Both tokens of an answer share the number: the first is at-1 with rt-1, the next
                // at-2 with rt-2, so a test can tell a renewed login from the one before.
                ++issued;
                response.set_content(R"({"access_token":"at-)" + std::to_string(issued) +
                                         R"(","refresh_token":"rt-)" + std::to_string(issued) +
                                         R"(","expires_in":3600,"token_type":"Bearer"})",
                                     "application/json");
                hold = token_hold;
            }
            if (hold) hold->wait();
        });
        server.routes().Post("/oauth/revoke", [](const httplib::Request&, httplib::Response& response) {
            response.status = 200;
        });
        server.routes().Get("/v1/storefront/profile",
                            [this](const httplib::Request&, httplib::Response& response) {
                                const std::lock_guard lock(mutex);
                                response.status = profile_status;
                                response.set_content(profile_body, "application/json");
                            });
    }

    void answer_profile(int status, std::string body) {
        const std::lock_guard lock(mutex);
        profile_status = status;
        profile_body = std::move(body);
    }
    // From now on each token answer is made, then sent once `passage` is open.
    void hold_token_answers(std::shared_future<void> passage) {
        const std::lock_guard lock(mutex);
        token_hold = std::move(passage);
    }
    void set_refuse_refresh(bool refuse) {
        const std::lock_guard lock(mutex);
        refuse_refresh = refuse;
    }
    // Paths are compared whole: asking for /oauth does not count a request to /oauth/token.
    [[nodiscard]] int requests_to(std::string_view path) const {
        int count = 0;
        for (const auto& request : server.requests()) count += request.path == path ? 1 : 0;
        return count;
    }
    // Both addresses lead to this one server, the issuer at its root and the API under the prefix
    // of the profile route.
    [[nodiscard]] ApiConfig config() const { return {server.url(), server.url("/v1/storefront"), "tavix"}; }

    loopback_server::Server server;

private:
    std::mutex mutex;
    bool refuse_refresh = false;
    // Empty means answers go out at once. The future is shared, so one opening releases all the
    // answers waiting on it.
    std::optional<std::shared_future<void>> token_hold;
    int issued = 0;
    int profile_status = 200;
    std::string profile_body =
        R"({"id":"u1","email":"ana@example.com","username":"ana","name":"Ana Souza","ageConfirmationRequired":false})";
};

// Plays the browser's return to the program's loopback listener with a code from `issuer`.
inline void come_back_from_browser(const std::string& authorize_url, const std::string& issuer) {
    // The query gets an ampersand at both ends, so the first and last parameters are found like
    // those between, and a name matches only as a whole. From ?a=1&state=s the search for &state=
    // in &a=1&state=s& gives s. The parameter must be present in the URL.
    const auto param = [&](std::string_view name) {
        const std::string query = "&" + authorize_url.substr(authorize_url.find('?') + 1) + "&";
        const std::string key = "&" + std::string(name) + "=";
        const auto start = query.find(key) + key.size();
        return platform::http::decode_form_component(query.substr(start, query.find('&', start) - start));
    };
    auto client = platform::http::Client::create({.user_agent = "browser"});
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(client);
    const auto page = client->send({.url = param("redirect_uri") + "?code=the-code&state=" +
                                           platform::http::encode_form_component(param("state")) +
                                           "&iss=" + platform::http::encode_form_component(issuer)});
    ASSERT_TRUE(page) << page.error().text;
    EXPECT_EQ(page->status, 200);
}

}  // namespace feature_account::testing
