/*
 * Keeps the tokens of one login and hands out the access token, asking the issuer for a new one
 * when the held one is due. One mutex guards the state for short steps, and a second lets one
 * renewal run at a time. The request itself runs without the state mutex, so a sign-out can slip
 * in, and the state is checked again when the answer arrives. Signing out is final: a successful
 * answer that comes later is dropped and its refresh token revoked.
 */
#include "core_session/session.h"

#include <algorithm>
#include <chrono>

namespace core_session {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLongestLifetime = std::chrono::hours(24);
constexpr milliseconds kLifetimeWithoutExpiry = std::chrono::minutes(5);
constexpr milliseconds kLargestMargin = std::chrono::minutes(1);

// Counts a renewal from its request until the call returns, whichever way it returns.
class RenewalCount {
public:
    // Tied to scope, so an early return or an exception cannot leave the count raised and
    // renewing() true for good.
    explicit RenewalCount(std::atomic<int>& count) : count_(count) { ++count_; }
    RenewalCount(const RenewalCount&) = delete;
    RenewalCount& operator=(const RenewalCount&) = delete;
    ~RenewalCount() { --count_; }

private:
    std::atomic<int>& count_;
};

milliseconds lifetime(const std::optional<std::uint64_t>& expires_in) {
    if (!expires_in) return kLifetimeWithoutExpiry;
    // The cap, 86400 seconds, is applied while the value is still unsigned, so a huge expires_in
    // cannot overflow in the conversion to milliseconds.
    const auto cap = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(kLongestLifetime).count());
    return std::chrono::seconds(std::min(*expires_in, cap));
}

}  // namespace

void TokenState::apply(const Persist& persist, TokenSet answer, framework::Instant now) {
    // Renewal falls due early by half the lifetime, at most a minute: 3600 s is renewed after 3540
    // s, 61 s after 30.5 s, an answer without expiry after 4 minutes. A lifetime of 0 is due at
    // once.
    const milliseconds life = lifetime(answer.expires_in);
    // Milliseconds keep the half second of an odd lifetime exact.
    const milliseconds margin = std::min(life / 2, kLargestMargin);
    access = Access{std::move(answer.access_token), now + life - margin};
    // An answer without a refresh token leaves the held one in force. Persisting has to come
    // before the move, which empties the answer's string of its content.
    if (answer.refresh_token) {
        persist(answer.refresh_token);
        refresh_token = std::move(answer.refresh_token);
    }
}

std::shared_ptr<Session> Session::create(std::shared_ptr<const OAuthClient> oauth,
                                         std::optional<std::string> restored_refresh_token, Persist persist,
                                         const framework::Clock& clock) {
    return std::make_shared<Session>(std::move(oauth), std::move(restored_refresh_token), std::move(persist),
                                     clock);
}

Session::Session(std::shared_ptr<const OAuthClient> oauth, std::optional<std::string> restored_refresh_token,
                 Persist persist, const framework::Clock& clock)
    : oauth_(std::move(oauth)), persist_(std::move(persist)), clock_(clock) {
    const std::lock_guard lock(tokens_mutex_);
    tokens_.refresh_token = std::move(restored_refresh_token);
}

SessionResult<std::optional<std::string>> Session::cached_access_token() const {
    const std::lock_guard lock(tokens_mutex_);
    if (tokens_.signed_out) return std::unexpected(SessionError::not_signed_in());
    if (tokens_.access && clock_.now() < tokens_.access->renew_at) return tokens_.access->token;
    return std::nullopt;
}

SessionResult<std::string> Session::access_token() {
    // An error or a token ends the call here; only a successful but empty result goes on to renew.
    if (auto cached = cached_access_token(); !cached || *cached) {
        if (!cached) return std::unexpected(cached.error());
        return std::move(**cached);
    }
    // Held across the request, so callers who wait here find the renewed token in the second check
    // instead of spending the same refresh token again.
    const std::lock_guard renewing(refresh_lock_);
    // Another caller may have renewed while this one waited.
    if (auto cached = cached_access_token(); !cached || *cached) {
        if (!cached) return std::unexpected(cached.error());
        return std::move(**cached);
    }
    std::string refresh_token;
    {
        // The token is copied out so that the mutex is free during the request and sign_out need
        // not wait for the network.
        const std::lock_guard lock(tokens_mutex_);
        if (!tokens_.refresh_token) return std::unexpected(SessionError::not_signed_in());
        refresh_token = *tokens_.refresh_token;
    }
    // Counted until this call returns: a rotated token has been told to `persist` by then.
    const RenewalCount counted(renewals_);
    auto answer = oauth_->refresh(refresh_token);

    std::unique_lock lock(tokens_mutex_);
    if (!answer) {
        // Other failures leave the refresh token in place for the next call to try. If a sign-out
        // came first, the state is already cleared and nothing more is persisted.
        if (answer.error().ends_login() && !tokens_.signed_out) {
            tokens_.access.reset();
            tokens_.refresh_token.reset();
            tokens_.signed_out = true;
            persist_(std::nullopt);
        }
        return std::unexpected(answer.error());
    }
    // The sign-out could only return the old refresh token, so the new one is revoked here, after
    // unlocking because that is another blocking request.
    if (tokens_.signed_out) {
        lock.unlock();
        revoke_quietly(*answer);
        return std::unexpected(SessionError::not_signed_in());
    }
    // Copied before apply moves the answer away, and returned even if its lifetime is too short
    // for it to be cached.
    std::string token = answer->access_token;
    tokens_.apply(persist_, std::move(*answer), clock_.now());
    return token;
}

SessionResult<void> Session::install(TokenSet answer) {
    std::unique_lock lock(tokens_mutex_);
    if (tokens_.signed_out) {
        lock.unlock();
        revoke_quietly(answer);
        return std::unexpected(SessionError::cancelled());
    }
    tokens_.apply(persist_, std::move(answer), clock_.now());
    return {};
}

std::optional<std::string> Session::sign_out() {
    const std::lock_guard lock(tokens_mutex_);
    if (tokens_.signed_out) return std::nullopt;
    std::optional<std::string> held = std::move(tokens_.refresh_token);
    // Moving from an optional leaves it engaged, so without this reset the session would still
    // seem to hold a refresh token.
    tokens_.refresh_token.reset();
    tokens_.access.reset();
    tokens_.signed_out = true;
    if (held) persist_(std::nullopt);
    return held;
}

void Session::revoke_quietly(const TokenSet& answer) const {
    // This blocks on a request, so it must be called without the token mutex.
    if (answer.refresh_token) (void)oauth_->revoke(*answer.refresh_token);
}

}  // namespace core_session
