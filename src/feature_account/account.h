#pragma once

#include <optional>
#include <string>
#include <variant>

#include "framework/entity.h"
#include "framework/subscription.h"

namespace feature_account {

// The build's sign-in configuration.
struct ApiConfig {
    std::string issuer;
    std::string api_resource;
    std::string client_id;
    bool operator==(const ApiConfig&) const = default;
};

// Why signing in or renewing failed.
struct AccountProblem {
    std::string text;
    bool operator==(const AccountProblem&) const = default;
};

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
    struct SigningIn {
        bool operator==(const SigningIn&) const = default;
    };
    struct SignedIn {
        std::string name;
        std::string email;
        bool operator==(const SignedIn&) const = default;
    };
    struct Failed {
        AccountProblem problem;
        bool operator==(const Failed&) const = default;
    };
    struct RenewFailed {
        AccountProblem problem;
        bool operator==(const RenewFailed&) const = default;
    };
    using Value = std::variant<Disabled, SignedOut, Restoring, SigningIn, SignedIn, Failed, RenewFailed>;
    Value value;
    bool operator==(const AccountState&) const = default;
};

// The product's API no longer accepts this version (the profile request answered 426).
struct VersionRefused {};

// The person's account: signed out, signing in, signed in. Disabled without a configuration.
class Account final : public framework::Entity {
    Q_OBJECT
public:
    Account(std::optional<ApiConfig> config, QObject* parent);

    [[nodiscard]] const std::optional<ApiConfig>& config() const { return config_; }
    [[nodiscard]] const AccountState& state() const { return state_; }
    // Notifies only on a change.
    void set_state(AccountState state);
    // Only while signed in: signs out.
    void on_login_refused();

private:
    std::optional<ApiConfig> config_;
    AccountState state_;
};

// The account block of the settings page.
class AccountSection final : public framework::Entity {
    Q_OBJECT
public:
    AccountSection(framework::Handle<Account> account, QObject* parent);

private:
    framework::Handle<Account> account_;
    framework::Subscriptions subscriptions_;
};

}  // namespace feature_account
