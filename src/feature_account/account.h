#pragma once

#include <functional>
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

// What the API-backed source reaches the product's API with while signed in.
struct ApiAccess {
    ApiConfig config;
};

// Runs before a sign-out ends the session; calls `proceed` once, when it is done.
using BeforeSignOut = std::function<void(std::function<void()> proceed)>;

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
    // With a configuration: the before-sign-out step, then the session ends and the state is SignedOut.
    void sign_out();
    // Ends the login and everything in progress.
    void end_session();
    void set_before_sign_out(BeforeSignOut step) { before_sign_out_ = std::move(step); }
    // Only with a configuration while signed in.
    [[nodiscard]] std::optional<ApiAccess> api_access() const;

    // Opens the browser at the issuer's sign-in page: SigningIn.
    void sign_in();
    // Reads the person's profile over the stored login.
    void load_profile();
    // Only with a stored login: Restoring, then the profile.
    void reconnect();
    // Only while SigningIn with a saved authorisation address: opens the browser there again.
    void reopen_browser();
    // Only while SigningIn: ends the session, SignedOut.
    void cancel_sign_in();
    // The stored login and the address the sign-in opened; set by the session as it goes.
    void set_has_session(bool has) { has_session_ = has; }
    void set_authorization_url(std::optional<std::string> url) { authorization_url_ = std::move(url); }
    [[nodiscard]] bool has_session() const { return has_session_; }
    [[nodiscard]] const std::optional<std::string>& authorization_url() const { return authorization_url_; }
    // How often the sign-in, the profile read and the browser ran.
    [[nodiscard]] int sign_ins() const { return sign_ins_; }
    [[nodiscard]] int profile_loads() const { return profile_loads_; }
    [[nodiscard]] int browser_opens() const { return browser_opens_; }

private:
    std::optional<ApiConfig> config_;
    AccountState state_;
    BeforeSignOut before_sign_out_;
    bool signing_out_ = false;
    bool has_session_ = false;
    std::optional<std::string> authorization_url_;
    int sign_ins_ = 0;
    int profile_loads_ = 0;
    int browser_opens_ = 0;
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
