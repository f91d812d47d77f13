#include "feature_account/account.h"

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
    set_state(AccountState{AccountState::SignedOut{}});
}

AccountSection::AccountSection(framework::Handle<Account> account, QObject* parent)
    : Entity(parent), account_(std::move(account)) {
    if (account_) subscriptions_ += framework::observe(*account_, [this] { notify(); });
}

}  // namespace feature_account
