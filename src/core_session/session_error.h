#pragma once

#include <expected>
#include <optional>
#include <string>

namespace core_session {

// An OAuth error answer: the issuer's error code and its optional explanation.
struct OAuthError {
    std::string error;
    std::optional<std::string> error_description;

    friend bool operator==(const OAuthError&, const OAuthError&) = default;
};

// The one error of every sign-in and session operation. Texts never carry a token, code or verifier.
class SessionError {
public:
    enum class Kind {
        Transport,
        Refused,
        Unexpected,
        StateMismatch,
        NotSignedIn,
        Cancelled,
        TimedOut,
        Local
    };

    static SessionError transport(std::string text) { return {Kind::Transport, std::move(text), {}}; }
    static SessionError refused(OAuthError error) { return {Kind::Refused, {}, std::move(error)}; }
    static SessionError unexpected(std::string text) { return {Kind::Unexpected, std::move(text), {}}; }
    static SessionError state_mismatch() { return {Kind::StateMismatch, {}, {}}; }
    static SessionError not_signed_in() { return {Kind::NotSignedIn, {}, {}}; }
    static SessionError cancelled() { return {Kind::Cancelled, {}, {}}; }
    static SessionError timed_out() { return {Kind::TimedOut, {}, {}}; }
    // An operating-system error, kept as the system's text for `errno_value`.
    static SessionError local(int errno_value);

    [[nodiscard]] Kind kind() const { return kind_; }
    // The payload text of Transport, Unexpected and Local; empty for the others.
    [[nodiscard]] const std::string& text() const { return text_; }
    // The issuer's error of Refused.
    [[nodiscard]] const std::optional<OAuthError>& oauth_error() const { return oauth_; }

    // "could not reach the server: …", "the server refused: invalid_grant (…)", …
    [[nodiscard]] std::string display() const;
    // True when the login is over (not signed in, or the issuer answered exactly "invalid_grant"),
    // false for a passing failure.
    [[nodiscard]] bool ends_login() const;

    friend bool operator==(const SessionError&, const SessionError&) = default;

private:
    SessionError(Kind kind, std::string text, std::optional<OAuthError> oauth)
        : kind_(kind), text_(std::move(text)), oauth_(std::move(oauth)) {}

    Kind kind_;
    std::string text_;
    std::optional<OAuthError> oauth_;
};

template <typename T>
using SessionResult = std::expected<T, SessionError>;

}  // namespace core_session
