#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace oidc_test_provider {

// How the provider's tokens are made.
struct ProviderOptions {
    std::chrono::seconds access_token_life{3600};
};

// A local OAuth 2 issuer in a node process: client "tavix" (native, no client authentication, PKCE,
// any loopback port), the /oauth/authorize, /oauth/token and /oauth/revoke routes, the resource
// issuer + "/v1/storefront" with scope "app:storefront", rotated refresh tokens, and GET
// /v1/storefront/profile answering a valid bearer token by the dev-login name (see provider.mjs), and
// GET /v1/storefront/guilds listing no servers. Started by the constructor, which waits for its port;
// stopped by its process id when dropped, and ends by itself once the process that started it is gone.
class Provider {
public:
    explicit Provider(ProviderOptions options = {});
    ~Provider();
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;

    // "http://127.0.0.1:<port>", without a trailing "/".
    [[nodiscard]] std::string issuer() const { return "http://127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] std::string resource() const { return issuer() + "/v1/storefront"; }
    // The node process, for a test that must end it itself.
    [[nodiscard]] pid_t pid() const { return pid_; }

    // From now on each token answer is made (its refresh token rotated) but held back until
    // `release_token_answers`. Throws when the provider does not answer.
    void hold_token_answers() const;
    // The held answers go out, and later ones are no longer held.
    void release_token_answers() const;
    // How many token answers are held back now.
    [[nodiscard]] int held_token_answers() const;
    // How many held token answers were lost because their client closed the connection first.
    [[nodiscard]] int dropped_token_answers() const;
    // How many requests under the resource (profile, servers, any other route) have arrived so far.
    [[nodiscard]] int api_requests() const;

private:
    void stop();
    // A request to the provider's own test routes; the answer's body.
    [[nodiscard]] std::string ask(const char* method, const std::string& path) const;

    pid_t pid_ = -1;
    int output_ = -1;
    int lifeline_ = -1;  // the write end of the provider's standard input
    int port_ = 0;
};

}  // namespace oidc_test_provider
