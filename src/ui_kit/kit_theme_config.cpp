/*
 * Turns a JSON theme object into a complete KitThemeConfig, or an error that says what was wrong.
 * from_json() checks the mode and name, reads the optional plain keys over their defaults, and
 * then read_colors() settles each colour key from the given value, the built-in table or another
 * key. The mode has to be known before the colours, because it picks the table's column.
 * defaults() takes the same path with almost no input, so the built-in look obeys the same schema.
 * After that, color() can treat a missing key as a programming error.
 */
#include "ui_kit/kit_theme_config.h"

#include <fmt/format.h>
#include <algorithm>
#include <array>

#include "base/fatal.h"
#include "ui_kit/color.h"

namespace ui_kit {
namespace {

using Json = nlohmann::ordered_json;

// One row of the built-in table. A row has either fixed light and dark colours or a key to follow;
// in the second case both colour texts stay empty and are not parsed.
struct KitColor {
    std::string_view key;
    std::string_view light;
    std::string_view dark;
    // A key that the configuration leaves out follows this key of the same configuration instead of a
    // fixed default, so the kit's own extras stay in tune with whatever theme is loaded.
    std::string_view follows = {};
};

// The kit's built-in neutral look, used before a theme is installed and for keys a theme leaves out.
constexpr std::array<KitColor, 62> kKitColors{{
    {"background", "#ffffff", "#0b0b0c"},
    {"foreground", "#111113", "#f4f4f5"},
    {"group_box.background", "#f6f6f7", "#161618"},
    {"group_box.foreground", "#111113", "#f4f4f5"},
    {"popover.background", "#ffffff", "#18181b"},
    {"popover.foreground", "#111113", "#f4f4f5"},
    {"primary.background", "#1c1c1f", "#f4f4f5"},
    {"primary.foreground", "#fafafa", "#1c1c1f"},
    {"primary.hover.background", "#3a3a40", "#d4d4d8"},
    {"secondary.background", "#f1f1f3", "#27272a"},
    {"secondary.foreground", "#1c1c1f", "#f4f4f5"},
    {"secondary.hover.background", "#e4e4e7", "#323236"},
    {"secondary.active.background", "#d8d8dc", "#3a3a40"},
    {"muted.background", "#f1f1f3", "#27272a"},
    {"muted.foreground", "#6e6e77", "#a1a1aa"},
    {"accent.background", "#f1f1f3", "#27272a"},
    {"accent.foreground", "#1c1c1f", "#f4f4f5"},
    {"danger.background", "#d92d20", "#f04438"},
    {"danger.foreground", "#ffffff", "#ffffff"},
    {"success.background", "#16803c", "#22c55e"},
    {"success.foreground", "#ffffff", "#0b0b0c"},
    {"warning.background", "#b54708", "#f5a524"},
    {"warning.foreground", "#ffffff", "#0b0b0c"},
    {"info.background", "#2563eb", "#60a5fa"},
    {"info.foreground", "#ffffff", "#0b0b0c"},
    {"border", "#e4e4e7", "#27272a"},
    {"input.border", "#d4d4d8", "#3f3f46"},
    {"ring", "#71717a", "#a1a1aa"},
    {"overlay", "#0000004d", "#00000099"},
    {"button.background", "#f1f1f3", "#27272a"},
    {"button.foreground", "#1c1c1f", "#f4f4f5"},
    {"button.hover.background", "#e4e4e7", "#323236"},
    {"button.active.background", "#d8d8dc", "#3a3a40"},
    {"button.danger.background", "#fde8e7", "#3b1512"},
    {"button.danger.foreground", "#d92d20", "#f04438"},
    {"switch.background", "#d4d4d8", "#3f3f46"},
    {"scrollbar.background", "#00000000", "#00000000"},
    {"scrollbar.thumb.background", "#d4d4d8", "#3f3f46"},
    {"scrollbar.thumb.hover.background", "#a1a1aa", "#71717a"},
    {"sidebar.background", "#fafafa", "#111113"},
    {"sidebar.foreground", "#111113", "#f4f4f5"},
    {"sidebar.primary.background", "#1c1c1f", "#f4f4f5"},
    {"sidebar.primary.foreground", "#fafafa", "#1c1c1f"},
    {"sidebar.accent.background", "#f1f1f3", "#27272a"},
    {"sidebar.accent.foreground", "#1c1c1f", "#f4f4f5"},
    {"sidebar.border", "#e4e4e7", "#27272a"},
    {"title_bar.background", "#fafafa", "#111113"},
    {"title_bar.border", "#e4e4e7", "#27272a"},
    {"chart.1", "#2563eb", "#60a5fa"},
    {"chart.2", "#16a34a", "#4ade80"},
    {"chart.3", "#ea580c", "#fb923c"},
    {"chart.4", "#9333ea", "#c084fc"},
    {"chart.5", "#db2777", "#f472b6"},
    {"base.red", "#dc2626", "#f87171"},
    {"base.green", "#16a34a", "#4ade80"},
    {"base.yellow", "#ca8a04", "#facc15"},
    {"base.blue", "#2563eb", "#60a5fa"},
    {"base.cyan", "#0891b2", "#22d3ee"},
    {"base.magenta", "#c026d3", "#e879f9"},
    {"switch.thumb.background", "", "", "background"},
    {"progress.bar.background", "", "", "primary.background"},
    {"selection.background", "", "", "ring"},
}};

// Keys pulled out of the table at compile time, so read_colors() accepts exactly the keys the
// table defines.
constexpr auto kKeys = [] {
    std::array<std::string_view, kKitColors.size()> keys{};
    for (std::size_t i = 0; i < kKitColors.size(); ++i) keys[i] = kKitColors[i].key;
    return keys;
}();

std::string found_kind(const Json& value) {
    return value.type_name();
}

// Builds texts such as "`radius`: expected an unsigned integer, found string"; the found kind is
// the JSON library's own type name.
base::Error schema_error(std::string_view key, std::string_view expected, const Json& value) {
    return base::Error(fmt::format("`{}`: expected {}, found {}", key, expected, found_kind(value)));
}

// A key that is absent or null keeps the default already in `target`.
template <typename Read>
base::Result<void> optional_key(const Json& object, std::string_view key, Read&& read) {
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) return {};
    return read(*found);
}

base::Result<void> read_string(const Json& object, std::string_view key, std::string& target) {
    return optional_key(object, key, [&](const Json& value) -> base::Result<void> {
        // Checked before get(), which would throw on a wrong type; a failure leaves `target` as it
        // was.
        if (!value.is_string()) return std::unexpected(schema_error(key, "a string", value));
        target = value.get<std::string>();
        return {};
    });
}

base::Result<void> read_number(const Json& object, std::string_view key, double& target) {
    return optional_key(object, key, [&](const Json& value) -> base::Result<void> {
        if (!value.is_number()) return std::unexpected(schema_error(key, "a number", value));
        target = value.get<double>();
        return {};
    });
}

// Takes whole numbers from zero up: 6 passes, while -1 and 6.5 give an error.
base::Result<void> read_unsigned(const Json& object, std::string_view key, std::uint64_t& target) {
    return optional_key(object, key, [&](const Json& value) -> base::Result<void> {
        // A non-negative integer can also be stored as signed, for instance when the object was
        // built in code, hence the second test.
        if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
            target = value.get<std::uint64_t>();
            return {};
        }
        return std::unexpected(schema_error(key, "an unsigned integer", value));
    });
}

base::Result<void> read_bool(const Json& object, std::string_view key, bool& target) {
    return optional_key(object, key, [&](const Json& value) -> base::Result<void> {
        if (!value.is_boolean()) return std::unexpected(schema_error(key, "a boolean", value));
        target = value.get<bool>();
        return {};
    });
}

// Works in three steps: collect the given colours, fill the fixed keys from them or the table,
// then resolve the followers. A bad colour stops the first step, before `config` is touched.
base::Result<void> read_colors(const Json& object, KitThemeConfig& config) {
    std::map<std::string, QColor, std::less<>> given;
    auto read = optional_key(object, "colors", [&](const Json& colors) -> base::Result<void> {
        if (!colors.is_object()) return std::unexpected(schema_error("colors", "an object", colors));
        for (const auto& [key, value] : colors.items()) {
            // Unknown keys are skipped before their value is looked at, so {"extra": 5} is no
            // error. A null counts as left out and gets the default.
            if (std::ranges::find(kKeys, key) == kKeys.end() || value.is_null()) continue;
            if (!value.is_string())
                return std::unexpected(schema_error("colors." + key, "a colour text", value));
            const auto text = value.get<std::string>();
            auto color = parse_color(text);
            if (!color) {
                return std::unexpected(
                    color.error().context(fmt::format("`colors.{}`: `{}` is not a colour", key, text)));
            }
            given[key] = *color;
        }
        return {};
    });
    // An absent or null `colors` is a success with `given` empty, so every key then falls back to
    // the table.
    if (!read) return read;
    for (const auto& entry : kKitColors) {
        if (const auto found = given.find(entry.key); found != given.end()) {
            config.colors[std::string(entry.key)] = found->second;
        } else if (entry.follows.empty()) {
            // config.mode must already be set here. The parse result is dereferenced unchecked, so
            // every fixed colour in the table has to parse.
            config.colors[std::string(entry.key)] =
                *parse_color(config.mode == KitMode::Light ? entry.light : entry.dark);
        }
    }
    // Followers come after every key they may follow was settled.
    for (const auto& entry : kKitColors) {
        // With only "ring" given as "#ff0000", "selection.background" becomes "#ff0000" too; if it
        // is given itself, it keeps its own value.
        if (!entry.follows.empty() && !given.contains(entry.key)) {
            // color() ends the process if the followed key is not settled yet, so a follower must
            // name a fixed key or a follower earlier in the table.
            config.colors[std::string(entry.key)] = config.color(entry.follows);
        }
    }
    return {};
}

}  // namespace

std::string_view mode_text(KitMode mode) {
    return mode == KitMode::Light ? "light" : "dark";
}

QColor KitThemeConfig::color(std::string_view key) const {
    const auto found = colors.find(key);
    // from_json() fills every key of the table, so a miss points to a wrong key in the calling
    // code.
    if (found == colors.end()) base::fatal(fmt::format("`{}` is a colour key of the kit", key));
    return found->second;
}

// Supplies only the name, mode and default flag; fonts, sizes and colours come from the fallbacks
// in from_json(). The name becomes "Default light" or "Default dark".
KitThemeConfig KitThemeConfig::defaults(KitMode mode) {
    auto config = from_json(Json{{"name", fmt::format("Default {}", mode_text(mode))},
                                 {"mode", std::string(mode_text(mode))},
                                 {"is_default", true}});
    if (!config)
        base::fatal("the kit's default theme reads through its own schema: " + config.error().display());
    return std::move(*config);
}

// Required keys are checked first, then the optional ones. One problem is returned at a time, and
// no partly read configuration gets out.
base::Result<KitThemeConfig> KitThemeConfig::from_json(const nlohmann::ordered_json& object) {
    if (!object.is_object()) return std::unexpected(schema_error("(theme)", "an object", object));
    const auto mode = object.find("mode");
    // Only these two lower-case texts pass. Unlike the optional keys, a null mode is an error,
    // since there is no default to fall back to.
    if (mode == object.end() || !mode->is_string() || (*mode != "light" && *mode != "dark")) {
        return std::unexpected(base::Error("`mode`: expected \"light\" or \"dark\""));
    }
    const auto name = object.find("name");
    if (name == object.end() || !name->is_string()) {
        return std::unexpected(name == object.end() ? base::Error("`name` is missing")
                                                    : schema_error("name", "a string", *name));
    }
    KitThemeConfig config;
    config.name = name->get<std::string>();
    config.mode = *mode == "light" ? KitMode::Light : KitMode::Dark;
    // These fallbacks are set before the reads, which overwrite them only when the object has a
    // value for the key.
    config.font_family = "sans-serif";
    config.mono_font_family = "monospace";
    // The list is built in full before the loop starts, so all eight reads run and the first error
    // in this order is the one returned. Dotted names such as "font.size" are single flat keys,
    // not nested objects.
    for (auto read :
         {read_bool(object, "is_default", config.is_default),
          read_number(object, "font.size", config.font_size),
          read_string(object, "font.family", config.font_family),
          read_number(object, "mono_font.size", config.mono_font_size),
          read_string(object, "mono_font.family", config.mono_font_family),
          read_unsigned(object, "radius", config.radius),
          read_unsigned(object, "radius.lg", config.radius_lg), read_bool(object, "shadow", config.shadow)}) {
        if (!read) return std::unexpected(read.error());
    }
    std::string highlight;
    if (auto read = read_string(object, "highlight", highlight); !read) return std::unexpected(read.error());
    // An empty text is treated as no style, so `highlight` stays unset.
    if (!highlight.empty()) config.highlight = std::move(highlight);
    if (auto colors = read_colors(object, config); !colors) return std::unexpected(colors.error());
    return config;
}

}  // namespace ui_kit
