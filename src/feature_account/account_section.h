#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <string_view>
#include <vector>

#include "feature_account/account.h"
#include "framework/subscription.h"

namespace feature_account {

// What the account block shows for one state: the status line and its buttons in order.
struct AccountBlock {
    struct Button {
        std::string_view id;  // the element id: "sign-in", "reopen-sign-in", …
        QString label;
        void (Account::*operation)();
    };
    QString status;
    std::vector<Button> buttons;
};

// The block for `state` in the active language.
AccountBlock account_block(const AccountState& state);

// The account block of the settings page: draws the Account's state and runs its buttons.
class AccountSection final : public framework::Entity {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the Shell makes it")
    Q_PROPERTY(QString statusText READ status_text NOTIFY changed)
    // The element ids of the buttons shown, in order.
    Q_PROPERTY(QStringList buttons READ buttons NOTIFY changed)
    // Each shown button's label by its element id.
    Q_PROPERTY(QVariantMap labels READ labels NOTIFY changed)
public:
    AccountSection(framework::Handle<Account> account, QObject* parent);

    [[nodiscard]] QString status_text() const;
    [[nodiscard]] QStringList buttons() const;
    [[nodiscard]] QVariantMap labels() const;
    // Runs the operation of the button with this element id, when the state shows it.
    Q_INVOKABLE void press(const QString& id);

private:
    framework::Handle<Account> account_;
    framework::Subscriptions subscriptions_;
};

}  // namespace feature_account
