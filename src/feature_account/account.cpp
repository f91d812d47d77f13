#include "feature_account/account.h"

#include <QPointer>

namespace feature_account {

Account::Account(std::optional<ApiConfig> config, QObject* parent)
    : Entity(parent), config_(std::move(config)) {
    state_.value = config_ ? AccountState::Value(AccountState::SignedOut{}) : AccountState::Disabled{};
}

void Account::set_state(AccountState state) {
    if (state == state_) return;
    state_ = std::move(state);
    notify();
}

void Account::on_login_refused() {
    if (!std::holds_alternative<AccountState::SignedIn>(state_.value)) return;
    end_session();
    set_state(AccountState{AccountState::SignedOut{}});
}

void Account::sign_out() {
    if (!config_ || signing_out_) return;
    auto finish = [this] {
        signing_out_ = false;
        end_session();
        set_state(AccountState{AccountState::SignedOut{}});
    };
    if (!before_sign_out_) {
        finish();
        return;
    }
    signing_out_ = true;
    const QPointer<Account> self(this);
    before_sign_out_([self, finish] {
        if (self) finish();
    });
}

void Account::end_session() {}

std::optional<ApiAccess> Account::api_access() const {
    if (!config_ || !std::holds_alternative<AccountState::SignedIn>(state_.value)) return std::nullopt;
    return ApiAccess{*config_};
}

void Account::sign_in() {
    ++sign_ins_;
    ++browser_opens_;
    set_state(AccountState{AccountState::SigningIn{}});
}

void Account::load_profile() {
    ++profile_loads_;
}

void Account::reconnect() {
    if (!has_session_) return;
    set_state(AccountState{AccountState::Restoring{}});
    load_profile();
}

void Account::reopen_browser() {
    if (!std::holds_alternative<AccountState::SigningIn>(state_.value) || !authorization_url_) return;
    ++browser_opens_;
}

void Account::cancel_sign_in() {
    if (!std::holds_alternative<AccountState::SigningIn>(state_.value)) return;
    end_session();
    set_state(AccountState{AccountState::SignedOut{}});
}

AccountSection::AccountSection(framework::Handle<Account> account, QObject* parent)
    : Entity(parent), account_(std::move(account)) {
    if (account_) subscriptions_ += framework::observe(*account_, [this] { notify(); });
}

}  // namespace feature_account
