/*
 * Defines the account's state as a variant holding one alternative at a time, with the data that
 * alternative needs, and the problems that the two failure states carry. The Account replaces the
 * whole value and compares old with new to decide whether to notify; the settings page visits it
 * to choose text and buttons.
 */
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core_guilds/storefront/client/api_error.h"
#include "core_session/session_error.h"

namespace feature_account {

// Why a sign-in failed or a login could not be confirmed.
enum class AccountProblem { Offline, Refused, TimedOut, Unexpected, Local };

// The catalog key of the problem's text: "settings.account.problem.offline", …
std::string_view problem_key(AccountProblem problem);
AccountProblem problem_of(const core_session::SessionError& error);
AccountProblem problem_of(const core_guilds::storefront::client::ApiError& error);

// What is shown to the person.
struct AccountState {
    struct Disabled {
        bool operator==(const Disabled&) const = default;
    };
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };
    struct Restoring {
        bool operator==(const Restoring&) const = default;
    };
    // Lasts from the opened browser until the profile has been read, not just until the browser
    // answers.
    struct SigningIn {
        bool operator==(const SigningIn&) const = default;
    };
    struct SignedIn {
        // The username when the profile has no name.
        std::string name;
        std::string email;
        bool operator==(const SignedIn&) const = default;
    };
    // A sign-in that did not succeed; no login is left.
    struct Failed {
        AccountProblem problem;
        bool operator==(const Failed&) const = default;
    };
    // The login could not be confirmed but is kept, so it can be tried again or signed out.
    struct RenewFailed {
        AccountProblem problem;
        bool operator==(const RenewFailed&) const = default;
    };
    using Value = std::variant<Disabled, SignedOut, Restoring, SigningIn, SignedIn, Failed, RenewFailed>;
    // Disabled comes first in the variant, so a default-constructed state is Disabled.
    Value value;
    bool operator==(const AccountState&) const = default;

    template <typename Variant>
    [[nodiscard]] bool is() const {
        return std::holds_alternative<Variant>(value);
    }
};

}  // namespace feature_account
