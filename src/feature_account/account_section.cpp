/*
 * Turns the Account's state into a status line and buttons for the settings page, and button
 * presses back into Account calls. account_block is the single mapping: the text, the ids, the
 * labels and the press handling all derive from it, so what is shown and what can be run stay in
 * step. Nothing is cached; a change of state or language raises a notification and the properties
 * are computed again.
 */
#include "feature_account/account_section.h"

#include "ui_kit/i18n/translations.h"

namespace feature_account {
namespace {

using ui_kit::i18n::t;
using ui_kit::i18n::t_args;

// The id is kept as a view, so it must outlive the block; the callers here pass string literals.
AccountBlock::Button button(std::string_view id, std::string_view label_key, void (Account::*operation)()) {
    return {id, t(label_key), operation};
}

QString problem_text(AccountProblem problem) {
    return t(problem_key(problem));
}

}  // namespace

AccountBlock account_block(const AccountState& state) {
    using S = AccountState;
    return std::visit(
        [](const auto& s) -> AccountBlock {
            using K = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<K, S::Disabled>) {
                return {t("settings.account.disabled"), {}};
            } else if constexpr (std::is_same_v<K, S::SignedOut>) {
                return {t("settings.account.signed_out"),
                        {button("sign-in", "settings.account.sign_in", &Account::sign_in)}};
            } else if constexpr (std::is_same_v<K, S::Restoring>) {
                // No buttons while the stored login is being checked.
                return {t("settings.account.restoring"), {}};
            } else if constexpr (std::is_same_v<K, S::SigningIn>) {
                return {
                    t("settings.account.signing_in"),
                    {button("reopen-sign-in", "settings.account.reopen_browser", &Account::reopen_browser),
                     button("cancel-sign-in", "settings.account.cancel", &Account::cancel_sign_in)}};
            } else if constexpr (std::is_same_v<K, S::SignedIn>) {
                return {t_args("settings.account.signed_in", {{"name", QString::fromStdString(s.name)},
                                                              {"email", QString::fromStdString(s.email)}}),
                        {button("sign-out", "settings.account.sign_out", &Account::sign_out)}};
            } else if constexpr (std::is_same_v<K, S::Failed>) {
                return {t_args("settings.account.failed", {{"error", problem_text(s.problem)}}),
                        {button("sign-in", "settings.account.sign_in", &Account::sign_in)}};
            } else {
                // A state added to the variant without its own branch fails to compile here
                // instead of being shown as RenewFailed.
                static_assert(std::is_same_v<K, S::RenewFailed>);
                return {t_args("settings.account.renew_failed", {{"error", problem_text(s.problem)}}),
                        {button("reconnect", "settings.account.retry", &Account::reconnect),
                         button("sign-out", "settings.account.sign_out", &Account::sign_out)}};
            }
        },
        state.value);
}

AccountSection::AccountSection(framework::Handle<Account> account, QObject* parent)
    : Entity(parent), account_(std::move(account)) {
    if (account_) subscriptions_ += framework::observe(*account_, [this] { notify(); });
    // Labels are translated when read, so a language change must notify even though the account
    // has not changed.
    subscriptions_ += framework::observe(ui_kit::i18n::translations(), [this] { notify(); });
}

QString AccountSection::status_text() const {
    return account_ ? account_block(account_->state()).status : QString();
}

QStringList AccountSection::buttons() const {
    QStringList ids;
    if (!account_) return ids;
    for (const auto& b : account_block(account_->state()).buttons) ids.append(QString::fromLatin1(b.id));
    return ids;
}

QVariantMap AccountSection::labels() const {
    // QVariantMap sorts by key, so the map does not carry the display order: while signing in it
    // puts "cancel-sign-in" first, whereas buttons() starts with "reopen-sign-in".
    QVariantMap labels;
    if (!account_) return labels;
    for (const auto& b : account_block(account_->state()).buttons)
        labels.insert(QString::fromLatin1(b.id), b.label);
    return labels;
}

void AccountSection::press(const QString& id) {
    framework::update([&] {
        if (!account_) return;
        // The id is looked up in the block of the current state, not the one drawn when the person
        // clicked. A late "cancel-sign-in" that arrives once the state is SignedIn matches nothing
        // and is ignored.
        for (const auto& b : account_block(account_->state()).buttons) {
            if (id == QLatin1String(b.id.data(), static_cast<qsizetype>(b.id.size()))) {
                (account_.data()->*b.operation)();
                // The operation may already have changed the state, so the loop over the old
                // block's buttons stops here.
                return;
            }
        }
    });
}

}  // namespace feature_account
