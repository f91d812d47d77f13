/*
 * Turns a session error into one line of text and tells whether the login is over. Both answers
 * start from the kind, and the payload text or the issuer's error is used where that kind carries
 * one.
 */
#include "core_session/session_error.h"

#include "base/error.h"

namespace core_session {

SessionError SessionError::local(int errno_value) {
    return {Kind::Local, base::system_error_text(errno_value), {}};
}

std::string SessionError::display() const {
    switch (kind_) {
        case Kind::Transport:
            return "could not reach the server: " + text_;
        case Kind::Refused: {
            // Only refused() builds this kind and it fills oauth_, so the optional can be read
            // without a check.
            std::string text = "the server refused: " + oauth_->error;
            // A description that is present but empty still prints, as " ()".
            if (oauth_->error_description) text += " (" + *oauth_->error_description + ")";
            return text;
        }
        case Kind::Unexpected:
            return "unexpected answer from the server: " + text_;
        case Kind::StateMismatch:
            return "the browser came back from a different server";
        case Kind::NotSignedIn:
            return "not signed in";
        case Kind::Cancelled:
            return "the sign-in was cancelled";
        case Kind::TimedOut:
            return "the sign-in took too long";
        case Kind::Local:
            return "local error: " + text_;
    }
    return {};
}

bool SessionError::ends_login() const {
    return kind_ == Kind::NotSignedIn || (kind_ == Kind::Refused && oauth_->error == "invalid_grant");
}

}  // namespace core_session
