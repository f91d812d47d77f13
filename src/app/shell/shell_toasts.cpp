// Toasts the Shell raises on its window.
#include "app/shell/shell.h"

#include "ui_kit/i18n/translations.h"

namespace app::shell {

void Shell::push_toast_text(const QString& text) {
    toasts_->push(make_toast(text));
}

void Shell::show_key_toast(std::string_view key) {
    push_toast_text(ui_kit::i18n::t(key));
}

void Shell::show_update_toast(std::string_view key, std::string_view version) {
    // The size goes along because a string_view need not end in a null character.
    auto toast = make_toast(ui_kit::i18n::t_args(
        key, {{"version", QString::fromUtf8(version.data(), static_cast<qsizetype>(version.size()))}}));
    // Asks for both ways of delivery, unlike the test notification, which asks for the system's
    // alone.
    toast.delivery = ToastDelivery::Both;
    toasts_->push(std::move(toast));
}

// Uses System delivery, so what the person sees is the desktop's own notification.
void Shell::show_test_notification() {
    auto toast = make_toast(ui_kit::i18n::t("notification.test"));
    toast.title = QStringLiteral("Tavix");
    toast.delivery = ToastDelivery::System;
    toasts_->push(std::move(toast));
}

}  // namespace app::shell
