/*
 * Runs a browser sign-in in two halves. begin_sign_in opens the loopback listener first, because
 * its port goes into the redirect address and so into the authorize URL, and then makes the random
 * verifier and state. PendingSignIn::finish serves that listener until the browser returns, checks
 * the issuer's name, and trades the code for tokens with the verifier that stayed here.
 */
#include "core_session/sign_in.h"

#include <array>

#include "core_session/pkce.h"

namespace core_session {
namespace {

// Without padding, 32 bytes become 43 base64url characters, the shortest verifier PKCE permits; 16
// bytes become 22.
constexpr std::size_t kVerifierBytes = 32;
constexpr std::size_t kStateBytes = 16;
}  // namespace

std::string redirect_uri(std::uint16_t port) {
    return "http://127.0.0.1:" + std::to_string(port) + "/callback";
}

std::string authorize_url(const OAuthClient& oauth, std::string_view challenge, std::string_view state,
                          std::string_view redirect_uri) {
    const std::array<platform::http::FormField, 8> query{{
        {"response_type", "code"},
        {"client_id", oauth.client_id()},
        {"redirect_uri", redirect_uri},
        {"code_challenge", challenge},
        {"code_challenge_method", "S256"},
        {"resource", oauth.resource()},
        {"scope", "app:storefront offline_access"},
        {"state", state},
    }};
    return oauth.issuer() + "/oauth/authorize?" + platform::http::encode_form(query);
}

SessionResult<PendingSignIn> begin_sign_in(const OAuthClient& oauth) {
    auto listener = bind_loopback_listener();
    if (!listener) return std::unexpected(listener.error());
    PendingSignIn pending;
    pending.listener = std::move(listener->socket);
    pending.port = listener->port;
    pending.verifier = random_base64url(kVerifierBytes);
    // Only this value derived from the verifier goes into the URL; the verifier itself is first
    // sent with the code.
    pending.challenge = code_challenge(pending.verifier);
    pending.state = random_base64url(kStateBytes);
    pending.url = authorize_url(oauth, pending.challenge, pending.state, redirect_uri(pending.port));
    return pending;
}

SessionResult<TokenSet> PendingSignIn::finish(const OAuthClient& oauth, std::string_view page,
                                              const std::atomic<bool>& cancel,
                                              std::chrono::milliseconds time_limit,
                                              const LoopbackTime& time) && {
    // The exchange must repeat the redirect address of the authorize URL exactly, so both are
    // built from the same port.
    const std::string redirect = redirect_uri(port);
    const framework::Instant deadline = time.clock.now() + time_limit;
    // The listener is moved out here, so a PendingSignIn can be finished only once.
    auto callback = serve_loopback_callback(std::move(listener), state, deadline, cancel, page, time);
    if (!callback) return std::unexpected(callback.error());
    // The issuer names itself; a foreign or missing name means another server sent the browser back.
    if (callback->iss != oauth.issuer()) return std::unexpected(SessionError::state_mismatch());
    // Read after the issuer check, so an error from a different server is never shown as the
    // issuer's refusal.
    if (callback->error)
        return std::unexpected(
            SessionError::refused(OAuthError{*callback->error, callback->error_description}));
    if (!callback->code) return std::unexpected(SessionError::unexpected("the callback has no code"));
    return oauth.exchange_code(*callback->code, verifier, redirect);
}

}  // namespace core_session
