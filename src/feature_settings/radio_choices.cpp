/*
 * Translates stored settings into radio item indexes and back. The theme and crash report groups
 * cast between enum and index, while the locale group maps tags by hand. Indexes are
 * bounds-checked on the way back, stored values are not.
 */
#include "feature_settings/radio_choices.h"

#include "core_i18n/language.h"
#include "ui_kit/i18n/translations.h"

namespace feature_settings {
namespace {

constexpr int kItems = 3;

bool in_group(int item) {
    return item >= 0 && item < kItems;
}

}  // namespace

int theme_item(platform::ThemeSetting theme) {
    // The cast ties item order to the enumerators' numbers, which must run from 0 to 2 for
    // theme_at to accept the result.
    return static_cast<int>(theme);
}

std::optional<platform::ThemeSetting> theme_at(int item) {
    if (!in_group(item)) return std::nullopt;
    return static_cast<platform::ThemeSetting>(item);
}

int locale_item(const std::optional<std::string>& locale) {
    if (!locale) return 0;
    const auto language = core_i18n::Language::from_tag(*locale);
    // An unrecognised tag looks the same as no locale, so reading item 0 back through locale_at
    // loses that tag.
    if (!language) return 0;
    return *language == core_i18n::Language::PtBr ? 1 : 2;
}

std::optional<std::optional<std::string>> locale_at(int item) {
    if (!in_group(item)) return std::nullopt;
    // The outer optional is engaged and the inner one empty: a valid choice of no locale, unlike
    // the nullopt returned above for a bad index.
    if (item == 0) return std::optional<std::optional<std::string>>(std::in_place);  // follow the system
    const core_i18n::Language language = item == 1 ? core_i18n::Language::PtBr : core_i18n::Language::EnUs;
    return std::optional<std::string>(std::string(language.tag()));
}

int crash_reports_item(platform::CrashReportConsent setting) {
    return static_cast<int>(setting);
}

std::optional<platform::CrashReportConsent> crash_reports_at(int item) {
    if (!in_group(item)) return std::nullopt;
    return static_cast<platform::CrashReportConsent>(item);
}

QString family_label(std::string_view family, std::string_view display_name) {
    const std::string key = "settings.sounds.family." + std::string(family);
    const QString text = ui_kit::i18n::t(key);
    // The lookup hands the key back when no catalog has it.
    if (text == QString::fromStdString(key))
        return QString::fromUtf8(display_name.data(), display_name.size());
    return text;
}

}  // namespace feature_settings
