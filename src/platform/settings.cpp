/*
 * Turns the preferences record into JSON text and back. Reading goes from parse_settings through
 * read_settings, which hands each value to a small helper by its position in a field table, so the
 * tables and the code that tests the index must stay in step. A helper's error is returned
 * upwards, so a caller gets a full record or an error. Writing shares the enum text tables with
 * reading, so what settings_json writes for an enum is a text the reader looks for.
 */
#include "platform/settings.h"

#include <array>
#include <nlohmann/json.hpp>

#include "base/json_reader.h"
#include "base/json_record.h"

namespace platform {
namespace {

// Indexed by the enum's value, so the order must match ThemeSetting: "dark" sits at 2 and becomes
// ThemeSetting::Dark. Swapping two texts would silently change the meaning of saved files.
constexpr std::array<std::string_view, 3> kThemeTexts{"system", "light", "dark"};
constexpr std::array<std::string_view, 3> kConsentTexts{"ask", "always", "never"};

// The position here is the index read_settings switches on; a field inserted in the middle shifts
// the cases after it.
constexpr std::array<base::JsonField, 8> kSettingsFields{{
    {"theme", base::JsonPresence::Defaulted},
    {"locale", base::JsonPresence::Defaulted},
    {"show_performance_hud", base::JsonPresence::Defaulted},
    {"close_to_tray", base::JsonPresence::Defaulted},
    {"crash_reports", base::JsonPresence::Defaulted},
    {"show_in_stream", base::JsonPresence::Defaulted},
    {"sounds", base::JsonPresence::Defaulted},
    {"noise_suppression", base::JsonPresence::Defaulted},
}};

constexpr std::array<base::JsonField, 2> kSoundFields{{
    {"muted", base::JsonPresence::Defaulted},
    {"muted_families", base::JsonPresence::Defaulted},
}};

// Passes an error on and leaves `field` as it was; otherwise moves the value in.
template <typename T>
base::JsonResult<void> store(base::JsonResult<T> read, T& field) {
    if (!read) return std::unexpected(read.error());
    field = std::move(*read);
    return {};
}

template <typename Enum, std::size_t N>
base::JsonResult<void> store_variant(base::JsonReader& reader, const std::array<std::string_view, N>& texts,
                                     Enum& field) {
    const auto index = reader.read_unit_variant(texts);
    if (!index) return std::unexpected(index.error());
    field = static_cast<Enum>(*index);
    return {};
}

base::JsonResult<void> read_sounds(base::JsonReader& reader, SoundSettings& sounds) {
    return base::read_json_record(
        reader, "SoundSettings", kSoundFields, [&](std::size_t i, base::JsonReader& r) {
            if (i == 0) return store(r.read_bool(), sounds.muted);
            // The array replaces the set rather than adding to it; a family listed twice is kept
            // once.
            sounds.muted_families.clear();
            return base::read_json_array(r, [&](base::JsonReader& element) -> base::JsonResult<void> {
                auto family = element.read_string();
                if (!family) return std::unexpected(family.error());
                sounds.muted_families.insert(std::move(*family));
                return {};
            });
        });
}

base::JsonResult<Settings> read_settings(base::JsonReader& reader) {
    // Starts from the member defaults, so a key the file lacks keeps its default, such as
    // noise_suppression being on.
    Settings settings;
    const auto read = base::read_json_record(
        reader, "Settings", kSettingsFields,
        [&](std::size_t i, base::JsonReader& r) -> base::JsonResult<void> {
            switch (i) {
                case 0:
                    return store_variant(r, kThemeTexts, settings.theme);
                case 1:
                    return store(
                        base::read_json_optional(r, [](base::JsonReader& s) { return s.read_string(); }),
                        settings.locale);
                case 2:
                    return store(r.read_bool(), settings.show_performance_hud);
                case 3:
                    return store(r.read_bool(), settings.close_to_tray);
                case 4:
                    return store_variant(r, kConsentTexts, settings.crash_reports);
                case 5:
                    return store(r.read_bool(), settings.show_in_stream);
                case 6:
                    return read_sounds(r, settings.sounds);
                // Index 7, the last field. A field added to the table needs its own case, or it
                // would be read as noise_suppression.
                default:
                    return store(r.read_bool(), settings.noise_suppression);
            }
        });
    if (!read) return std::unexpected(read.error());
    return settings;
}

}  // namespace

std::string_view theme_setting_text(ThemeSetting theme) {
    return kThemeTexts[static_cast<std::size_t>(theme)];
}

std::string_view crash_report_consent_text(CrashReportConsent consent) {
    return kConsentTexts[static_cast<std::size_t>(consent)];
}

std::string_view crash_report_consent_name(CrashReportConsent consent) {
    static constexpr std::string_view kNames[] = {"Ask", "Always", "Never"};
    return kNames[static_cast<std::size_t>(consent)];
}

std::string settings_json(const Settings& settings) {
    using nlohmann::ordered_json;
    // Made an array explicitly: a default-constructed json is null, so an empty set would be
    // written as null instead of [].
    ordered_json families = ordered_json::array();
    for (const std::string& family : settings.sounds.muted_families) families.push_back(family);
    ordered_json json;
    json["theme"] = theme_setting_text(settings.theme);
    // Both branches need the same type, hence the wrapping; no locale is written as null.
    json["locale"] = settings.locale ? ordered_json(*settings.locale) : ordered_json(nullptr);
    json["show_performance_hud"] = settings.show_performance_hud;
    json["close_to_tray"] = settings.close_to_tray;
    json["crash_reports"] = crash_report_consent_text(settings.crash_reports);
    json["show_in_stream"] = settings.show_in_stream;
    json["sounds"] = ordered_json{{"muted", settings.sounds.muted}, {"muted_families", std::move(families)}};
    json["noise_suppression"] = settings.noise_suppression;
    // Texts from the reader are valid UTF-8; `replace` only guards a caller's stray bytes.
    return json.dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

base::JsonResult<Settings> parse_settings(std::string_view text) {
    return base::read_json_document(text, read_settings);
}

}  // namespace platform
