#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "platform/settings.h"

namespace feature_settings {

// The page's three radio groups: which item shows a stored value, and which value an item stands for.
// An index outside the group stands for nothing.
int theme_item(platform::ThemeSetting theme);
std::optional<platform::ThemeSetting> theme_at(int item);

// 0 follows the system, 1 is Brazilian Portuguese, 2 US English; a locale of neither language shows 0.
int locale_item(const std::optional<std::string>& locale);
// Item 0 gives no locale; items 1 and 2 their language's tag.
std::optional<std::optional<std::string>> locale_at(int item);

int crash_reports_item(platform::CrashReportConsent setting);
std::optional<platform::CrashReportConsent> crash_reports_at(int item);

// The family's catalog text in the active language, or its display name when the catalog has none.
QString family_label(std::string_view family, std::string_view display_name);

}  // namespace feature_settings
