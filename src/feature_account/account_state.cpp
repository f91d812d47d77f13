/*
 * Reduces session and API errors to the few problems a person can be told about, and gives each
 * problem the catalog key of its text. The switches have no default, so a compiler can warn about
 * an unhandled enumerator, and the return after each one covers values outside the enum.
 */
#include "feature_account/account_state.h"

namespace feature_account {

using core_guilds::storefront::client::ApiError;
using core_session::SessionError;

std::string_view problem_key(AccountProblem problem) {
    switch (problem) {
        case AccountProblem::Offline:
            return "settings.account.problem.offline";
        case AccountProblem::Refused:
            return "settings.account.problem.refused";
        case AccountProblem::TimedOut:
            return "settings.account.problem.timed_out";
        case AccountProblem::Unexpected:
            return "settings.account.problem.unexpected";
        case AccountProblem::Local:
            return "settings.account.problem.local";
    }
    return "settings.account.problem.unexpected";
}

AccountProblem problem_of(const SessionError& error) {
    switch (error.kind()) {
        case SessionError::Kind::Transport:
            return AccountProblem::Offline;
        case SessionError::Kind::Refused:
        // Having no login reads as a refusal: load_profile without a session reports NotSignedIn
        // and so ends up here.
        case SessionError::Kind::NotSignedIn:
            return AccountProblem::Refused;
        case SessionError::Kind::TimedOut:
            return AccountProblem::TimedOut;
        case SessionError::Kind::Local:
            return AccountProblem::Local;
        case SessionError::Kind::Unexpected:
        case SessionError::Kind::StateMismatch:
        // Account::sign_in treats Cancelled as SignedOut before it asks for a problem.
        case SessionError::Kind::Cancelled:
            return AccountProblem::Unexpected;
    }
    return AccountProblem::Unexpected;
}

AccountProblem problem_of(const ApiError& error) {
    switch (error.kind()) {
        case ApiError::Kind::Transport:
            return AccountProblem::Offline;
        case ApiError::Kind::Status:
            // Only 401 and 403 concern the login itself; 426 or 500, for example, become
            // Unexpected.
            return error.status() == 401 || error.status() == 403 ? AccountProblem::Refused
                                                                  : AccountProblem::Unexpected;
        case ApiError::Kind::Decode:
            return AccountProblem::Unexpected;
    }
    return AccountProblem::Unexpected;
}

}  // namespace feature_account
