#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "core_session/loopback_callback.h"
#include "core_session/oauth_client.h"
#include "core_session/session_error.h"
#include "core_session/socket.h"
#include "core_session/token_set.h"

namespace core_session {

// A browser sign-in between its start and the browser's return: the PKCE pair, the anti-forgery
// state, the authorize URL and the loopback listener (closed when the sign-in ends or is dropped).
struct PendingSignIn {
    std::string verifier;  // secret: never logged or shown
    std::string challenge;
    std::string state;
    std::string url;
    Socket listener;
    std::uint16_t port = 0;

    // Waits for the browser, checks where it came from and exchanges the code. Blocks for up to
    // `time_limit` plus the exchange; `cancel` is read once per loopback pass.
    SessionResult<TokenSet> finish(const OAuthClient& oauth, std::string_view page,
                                   const std::atomic<bool>& cancel, std::chrono::milliseconds time_limit,
                                   const LoopbackTime& time = system_loopback_time()) &&;
};

// "http://127.0.0.1:<port>/callback".
std::string redirect_uri(std::uint16_t port);

// The issuer's authorize page with the eight query pairs of a PKCE sign-in.
std::string authorize_url(const OAuthClient& oauth, std::string_view challenge, std::string_view state,
                          std::string_view redirect_uri);

// Binds a listener on 127.0.0.1 at a port the system chooses and prepares the PKCE pair, the state and
// the URL. No request, no waiting; Local when the listener cannot be set up.
SessionResult<PendingSignIn> begin_sign_in(const OAuthClient& oauth);

}  // namespace core_session
