#pragma once

#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/error.h"
#include "core_session/session_error.h"
#include "core_session/token_set.h"
#include "platform/http/client.h"
#include "platform/http/form.h"

namespace core_session {

// The sign-in issuer as a public OAuth 2 client sees it: the configuration, and the token and
// revocation requests. Never changed after creation; requests may run on several threads at once.
// Every request blocks, so callers keep them off the UI thread.
class OAuthClient {
public:
    // `issuer` has no trailing "/"; creating the client makes no request.
    OAuthClient(std::string issuer, std::string resource, std::string client_id, std::string user_agent);

    [[nodiscard]] const std::string& issuer() const { return issuer_; }
    [[nodiscard]] const std::string& resource() const { return resource_; }
    [[nodiscard]] const std::string& client_id() const { return client_id_; }
    [[nodiscard]] const std::string& user_agent() const { return user_agent_; }

    // The authorization-code grant.
    [[nodiscard]] SessionResult<TokenSet> exchange_code(std::string_view code, std::string_view code_verifier,
                                                        std::string_view redirect_uri) const;
    // The refresh-token grant.
    [[nodiscard]] SessionResult<TokenSet> refresh(std::string_view refresh_token) const;
    // Asks the issuer to revoke a refresh token.
    [[nodiscard]] SessionResult<void> revoke(std::string_view token) const;
    // A POST of `form` to the token endpoint.
    [[nodiscard]] SessionResult<TokenSet> token_request(
        std::span<const platform::http::FormField> form) const;
    // Ends every request in flight, and every later one, at once as a transport failure (for the quit).
    void close() const;

private:
    // The HTTP client, built by the first request; a failure to build it is kept for good.
    [[nodiscard]] const base::Result<platform::http::Client>& http() const;
    [[nodiscard]] SessionResult<platform::http::Response> post(
        std::string_view path, std::span<const platform::http::FormField> form,
        platform::http::SuccessBody success_body) const;

    std::string issuer_;
    std::string resource_;
    std::string client_id_;
    std::string user_agent_;
    mutable std::once_flag lazy_once_;
    mutable std::optional<base::Result<platform::http::Client>> lazy_client_;
};

}  // namespace core_session
