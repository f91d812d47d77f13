#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json_error.h"

namespace platform {

enum class ThemeSetting { System, Light, Dark };
enum class CrashReportConsent { Ask, Always, Never };

// "system", "light", "dark" / "ask", "always", "never": the texts of the file.
std::string_view theme_setting_text(ThemeSetting theme);
std::string_view crash_report_consent_text(CrashReportConsent consent);
// "Ask", "Always", "Never": the variant's own name, as logs show it.
std::string_view crash_report_consent_name(CrashReportConsent consent);

struct SoundSettings {
    bool muted = false;
    std::set<std::string> muted_families;  // family ids of the sound pack, in byte order

    bool operator==(const SoundSettings&) const = default;
};

// The user's preferences: read once at start-up, changed only by the Shell
// and saved whole after each change. Field order is the key order of the file.
struct Settings {
    ThemeSetting theme = ThemeSetting::System;
    std::optional<std::string> locale;  // none follows the system; any text is kept as read
    bool show_performance_hud = false;
    bool close_to_tray = false;
    CrashReportConsent crash_reports = CrashReportConsent::Ask;
    bool show_in_stream = false;
    SoundSettings sounds;
    bool noise_suppression = true;

    bool operator==(const Settings&) const = default;
};

// The file's text: two-space indented JSON, every key in field order, no line feed at the end.
std::string settings_json(const Settings& settings);
// The file's rules: one object (or the array of values in key order), unknown keys skipped,
// missing keys defaulted; a key twice, a wrong type or an unknown text fails the whole document.
base::JsonResult<Settings> parse_settings(std::string_view text);

// Never fails: a missing file gives the defaults silently, an unreadable or
// invalid one gives them with a warning (target platform::settings).
Settings load_settings(const std::filesystem::path& path);
// Writes the record whole: folders created, a unique temporary file flushed to
// disk and renamed over `path`, so a crash leaves the old file or the new one.
base::Result<void> save_settings(const std::filesystem::path& path, const Settings& settings);

}  // namespace platform
