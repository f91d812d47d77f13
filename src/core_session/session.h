#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core_session/oauth_client.h"
#include "core_session/session_error.h"
#include "core_session/token_set.h"
#include "framework/clock.h"

namespace core_session {

// Told each refresh token to keep, or nothing when the kept login must be forgotten. Runs under the
// session's token lock: it must only queue, never block or call back into the session.
using Persist = std::function<void(const std::optional<std::string>&)>;

// The tokens of one login.
struct TokenState {
    struct Access {
        std::string token;
        framework::Instant renew_at;  // from this instant on the token is no longer handed out
    };
    std::optional<Access> access;
    std::optional<std::string> refresh_token;
    bool signed_out = false;

    // Stores a token answer received at `now`: the access token with its renewal instant, and a new
    // refresh token, told to `persist` first, when the answer has one.
    void apply(const Persist& persist, TokenSet answer, framework::Instant now);
};

// The tokens of one login behind a shared pointer: hands out a valid access token and renews it
// when needed, at most one renewal at a time. Once signed out it stays so.
//
// Lock order: `refresh_lock_` (held across a renewal request) before `tokens_mutex_` (never held
// across a request).
class Session {
public:
    // A session without tokens, or with a restored refresh token (no request, no persist call).
    static std::shared_ptr<Session> create(std::shared_ptr<const OAuthClient> oauth,
                                           std::optional<std::string> restored_refresh_token, Persist persist,
                                           const framework::Clock& clock = framework::system_clock());

    // A valid access token, renewing first when there is none; blocks while any renewal runs.
    [[nodiscard]] SessionResult<std::string> access_token();
    // NotSignedIn when signed out, else the access token while it is valid, or nothing; no request.
    [[nodiscard]] SessionResult<std::optional<std::string>> cached_access_token() const;
    // Installs the tokens of a finished browser sign-in; Cancelled (and the new refresh token revoked)
    // when the session was signed out meanwhile.
    [[nodiscard]] SessionResult<void> install(TokenSet answer);
    // Ends the login locally; gives the refresh token that was held, for the caller to revoke.
    std::optional<std::string> sign_out();
    // True from the moment a renewal's request goes out until its answer, a rotated refresh token
    // already told to `persist`, is applied: the quit waits for it so the rotation is not lost.
    [[nodiscard]] bool renewing() const { return renewals_.load() > 0; }

    Session(std::shared_ptr<const OAuthClient> oauth, std::optional<std::string> restored_refresh_token,
            Persist persist, const framework::Clock& clock);

private:
    // The refresh token of a dropped answer goes back to the issuer; the outcome does not matter.
    void revoke_quietly(const TokenSet& answer) const;

    std::shared_ptr<const OAuthClient> oauth_;
    Persist persist_;
    const framework::Clock& clock_;
    mutable std::mutex tokens_mutex_;
    TokenState tokens_;
    std::mutex refresh_lock_;
    std::atomic<int> renewals_ = 0;
};

}  // namespace core_session
