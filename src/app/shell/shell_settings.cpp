// Where a changed setting takes effect and is written back, and the system
// services the settings page asks for: the login item and the test notification.
#include <QLocale>

#include "app/shell/log_targets.h"
#include "app/shell/shell.h"
#include "platform/log.h"
#include "platform/login_item.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/theme.h"

namespace app::shell {
// The two enumerations number their members differently: map by meaning.
ui_kit::tokens::Appearance Shell::appearance_of(platform::ThemeSetting theme) {
    // No default label: System breaks out to the last return, and a value outside the enumeration
    // would end there too.
    switch (theme) {
        case platform::ThemeSetting::Light:
            return ui_kit::tokens::Appearance::Light;
        case platform::ThemeSetting::Dark:
            return ui_kit::tokens::Appearance::Dark;
        case platform::ThemeSetting::System:
            break;
    }
    return ui_kit::tokens::Appearance::System;
}

// Tries the saved tag, then the system's first language, then Brazilian Portuguese. A saved tag
// that is not recognised falls through instead of failing. Only the front of the system list
// counts: if its first entry is unknown and its second is supported, the result is still PtBr.
core_i18n::Language Shell::resolve_language(const std::optional<std::string>& locale,
                                            const QStringList& system_languages) {
    if (locale) {
        if (const auto language = core_i18n::Language::from_tag(*locale)) return *language;
    }
    if (!system_languages.isEmpty()) {
        if (const auto language = core_i18n::Language::from_tag(system_languages.front().toStdString())) {
            return *language;
        }
    }
    return core_i18n::Language::PtBr;
}

// Compares each field with settings_, which must hold the old values until every comparison is
// done; assigning it earlier would make each setting look unchanged.
void Shell::apply_settings(platform::Settings settings) {
    if (settings.theme != settings_.theme) ui_kit::theme::set_appearance(appearance_of(settings.theme));
    if (settings.locale != settings_.locale) {
        const auto language = resolve_language(settings.locale, QLocale::system().uiLanguages());
        // Two different locale values can resolve to one language, for example when "follow the
        // system" becomes that same language chosen by hand. Nothing is relabelled then.
        if (language != ui_kit::i18n::language()) {
            ui_kit::i18n::translations().set_language(language);
            messages_view_->refresh_placeholders();
            if (system_.relabel_tray) system_.relabel_tray();
        }
    }
    if (settings.sounds != settings_.sounds) room_feedback_.apply_sound_settings(settings.sounds);
    if (settings.show_in_stream != settings_.show_in_stream)
        transmit_->set_show_in_stream(settings.show_in_stream);
    // The new settings stay in force for this run even when the save below fails.
    settings_ = std::move(settings);
    if (auto saved = platform::save_settings(settings_path_, settings_); !saved) {
        platform::log::warn(kShellTarget, "could not save the settings", {{"error", saved.error()}});
        // Without a word the person would take the change for kept; the system's wording stays in the log.
        show_key_toast("settings.not_saved");
    }
    notify();
}

// Edits a copy, so that apply_settings can still tell old from new. The page gets the copy first,
// because the move afterwards gives it away.
void Shell::change_setting(const std::function<void(platform::Settings&)>& change) {
    auto settings = settings_;
    change(settings);
    settings_view_->set_settings(settings);
    apply_settings(std::move(settings));
}

void Shell::toggle_performance_hud() {
    change_setting(
        [](platform::Settings& settings) { settings.show_performance_hud = !settings.show_performance_hud; });
}

void Shell::set_launch_at_login(bool enabled) {
    const auto written = system_.write_login_item ? system_.write_login_item(enabled)
                                                  : platform::login_item::set_enabled(enabled);
    if (!written) {
        const auto text = written.error().display();
        platform::log::warn(kShellTarget, "could not change the login item: " + text);
        push_toast_text(QString::fromStdString(text));
    }
    // Read back after a failed write too, so the page shows the entry as it really is and not as
    // it was asked for. A failed read gives nullopt, meaning unknown.
    const auto read =
        system_.read_login_item ? system_.read_login_item() : platform::login_item::is_enabled();
    settings_view_->set_launch_at_login(read ? std::optional<bool>(*read) : std::nullopt);
}

}  // namespace app::shell
