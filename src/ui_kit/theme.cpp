/*
 * Translates the design tokens into the component kit's own theme format and decides which mode
 * the kit shows. For each mode the colours and scales go into a JSON object, which the kit's
 * schema then turns into a configuration. install builds both configurations and the Tokens global
 * before it publishes any of them. The appearance and stage mode switches are stored in that
 * global, and apply_preference derives the kit's mode from them, so install has to come before
 * either setter.
 */
#include "ui_kit/theme.h"

#include <fmt/format.h>
#include <array>
#include <cmath>
#include <limits>

#include "framework/globals.h"
#include "ui_kit/kit_theme.h"

namespace ui_kit::theme {
namespace {

using Json = nlohmann::ordered_json;

// Ties one token role to the kit keys that take its colour, five at most. Shorter lists are padded
// with empty views, which kit_theme_object skips.
struct ColorRow {
    std::string_view role;
    std::array<std::string_view, 5> kit_keys;  // empty entries unused
};

// Which token role colours which kit colour keys; the kit keys left out keep the kit's defaults.
constexpr std::array<ColorRow, 51> kColorRows{{
    {"background", {"background"}},
    {"foreground", {"foreground"}},
    {"card", {"group_box.background"}},
    {"card-foreground", {"group_box.foreground"}},
    {"popover", {"popover.background"}},
    {"popover-foreground", {"popover.foreground"}},
    {"primary", {"primary.background"}},
    {"primary-foreground", {"primary.foreground"}},
    {"secondary", {"secondary.background"}},
    {"secondary-foreground", {"secondary.foreground"}},
    {"muted", {"muted.background"}},
    {"muted-foreground", {"muted.foreground"}},
    {"accent", {"accent.background"}},
    {"accent-foreground", {"accent.foreground"}},
    {"destructive", {"danger.background", "button.danger.foreground", "base.red"}},
    {"destructive-foreground", {"danger.foreground"}},
    {"success", {"success.background"}},
    {"success-foreground", {"success.foreground"}},
    {"warning", {"warning.background"}},
    {"warning-foreground", {"warning.foreground"}},
    {"info", {"info.background"}},
    {"info-foreground", {"info.foreground"}},
    {"border", {"border"}},
    {"input", {"input.border"}},
    {"ring", {"ring"}},
    {"sidebar", {"sidebar.background", "title_bar.background"}},
    {"sidebar-foreground", {"sidebar.foreground"}},
    {"sidebar-primary", {"sidebar.primary.background"}},
    {"sidebar-primary-foreground", {"sidebar.primary.foreground"}},
    {"sidebar-accent", {"sidebar.accent.background"}},
    {"sidebar-accent-foreground", {"sidebar.accent.foreground"}},
    {"sidebar-border", {"sidebar.border", "title_bar.border"}},
    {"chart-1", {"chart.1"}},
    {"chart-2", {"chart.2"}},
    {"chart-3", {"chart.3"}},
    {"chart-4", {"chart.4"}},
    {"chart-5", {"chart.5"}},
    {"scrim", {"overlay"}},
    {"q-good", {"base.green"}},
    {"q-fair", {"base.yellow"}},
    {"avatar-1-foreground", {"base.cyan"}},
    {"avatar-2-foreground", {"base.blue"}},
    {"avatar-3-foreground", {"base.magenta"}},
    {"scrollbar", {"scrollbar.background"}},
    {"border-strong", {"scrollbar.thumb.background"}},
    {"text-muted", {"scrollbar.thumb.hover.background"}},
    {"brand-bright", {"primary.hover.background"}},
    {"surface-3", {"button.background"}},
    {"text-primary", {"button.foreground"}},
    {"surface-4",
     {"button.hover.background", "button.active.background", "secondary.hover.background",
      "secondary.active.background", "switch.background"}},
    {"destructive-soft", {"button.danger.background"}},
}};

// JSON has no form for NaN or infinity, so these become null and the kit's schema decides what to
// do with it. Widening a finite float to double changes nothing in its value.
Json font_size(float size) {
    if (!std::isfinite(size)) return nullptr;
    return static_cast<double>(size);
}

// Stage mode holds the kit dark; otherwise the stored preference decides, the system's under System.
void apply_preference() {
    const auto& tokens = tokens::Tokens::get();
    auto& kit = KitTheme::get();
    // Stage mode is tested first and leaves the stored appearance alone, so calling this again
    // after stage mode ends brings the user's choice back.
    if (tokens.stage_mode()) {
        kit.change_mode(KitMode::Dark);
    } else if (tokens.appearance() == tokens::Appearance::System) {
        kit.follow_system();
    } else {
        kit.change_mode(tokens.appearance() == tokens::Appearance::Light ? KitMode::Light : KitMode::Dark);
    }
}

}  // namespace

std::uint64_t kit_radius(float radius) {
    // NaN compares false with everything and needs its own test. Both ends are handled before the
    // cast because converting a value out of range to an integer is undefined; -0.4 already
    // returns 0 here.
    if (std::isnan(radius) || radius < 0.0F) return 0;
    // 7.5 becomes 8 and 7.4 becomes 7.
    const double rounded = std::round(static_cast<double>(radius));
    // 2^64 is the first double beyond the range.
    constexpr double kBeyond = 18446744073709551616.0;
    // Positive infinity passes the first check, stays infinite through round and is caught here.
    if (rounded >= kBeyond) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(rounded);
}

// Collects the colours first, so a missing role ends the call before the object is put together.
// The colour strings are copied as they are; reading them is left to the kit's schema.
base::Result<nlohmann::ordered_json> kit_theme_object(const DesignTokens& tokens, KitMode mode) {
    const std::string_view mode_name = mode_text(mode);
    const ColorMap& map = mode == KitMode::Light ? tokens.colors.light : tokens.colors.dark;
    Json colors = Json::object();
    for (const auto& row : kColorRows) {
        const auto found = map.find(std::string(row.role));
        if (found == map.end()) {
            return std::unexpected(
                base::Error(fmt::format("token `{}` is missing from the {} colors", row.role, mode_name)));
        }
        for (const auto key : row.kit_keys) {
            // One role may fill several keys: "destructive" sets "danger.background",
            // "button.danger.foreground" and "base.red" to the same value.
            if (!key.empty()) colors[std::string(key)] = found->second;
        }
    }
    const auto& scales = tokens.scales;
    Json object = Json::object();
    // The mode is part of the name, which tells the light and dark configurations of one token set
    // apart.
    object["name"] = fmt::format("{} {}", tokens.name, mode_name);
    object["mode"] = std::string(mode_name);
    object["font.size"] = font_size(tokens.font_size);
    object["font.family"] = scales.fonts.sans;
    object["mono_font.family"] = scales.fonts.mono;
    object["radius"] = kit_radius(scales.radii.md);
    object["radius.lg"] = kit_radius(scales.radii.lg);
    object["colors"] = std::move(colors);
    return object;
}

// An error from kit_theme_object already names the token and passes through unchanged. A schema
// error gets context, since by itself it does not say that the tokens were the source.
base::Result<KitThemeConfig> build_kit_theme(const DesignTokens& tokens, KitMode mode) {
    auto object = kit_theme_object(tokens, mode);
    if (!object) return std::unexpected(object.error());
    auto config = KitThemeConfig::from_json(*object);
    if (!config) {
        return std::unexpected(
            config.error().context(fmt::format("the token theme does not match {}'s schema", kKitName)));
    }
    return config;
}

// All steps that can fail run before set_global, which is how a failed call leaves the previous
// theme in place. Keep new fallible steps above that line.
base::Result<void> install(const DesignTokens& tokens) {
    auto light = build_kit_theme(tokens, KitMode::Light);
    if (!light) return std::unexpected(light.error());
    auto light_box = std::make_shared<const KitThemeConfig>(std::move(*light));
    auto dark = build_kit_theme(tokens, KitMode::Dark);
    if (!dark) return std::unexpected(dark.error());
    auto dark_box = std::make_shared<const KitThemeConfig>(std::move(*dark));
    auto built = tokens::build_tokens(tokens);
    if (!built) return std::unexpected(built.error());
    // A new Tokens starts with appearance System and stage mode off, so a preference has to be set
    // again after each install.
    framework::set_global(std::shared_ptr<tokens::Tokens>(std::move(*built)));
    apply_kit_themes(false, std::move(light_box), std::move(dark_box));
    return {};
}

void apply_kit_themes(bool force, std::shared_ptr<const KitThemeConfig> light,
                      std::shared_ptr<const KitThemeConfig> dark) {
    // Note that force comes first in this signature but last in replace_configs.
    KitTheme::get().replace_configs(std::move(light), std::move(dark), force);
}

void set_appearance(tokens::Appearance appearance) {
    // Stored before apply_preference, which reads the preference back from Tokens. In stage mode
    // the value is kept for later while the kit stays dark.
    tokens::Tokens::get().store_appearance(appearance);
    apply_preference();
}

void set_stage_mode(bool on) {
    auto& tokens = tokens::Tokens::get();
    // store_stage_mode notifies even without a change, so this check is what spares the observers
    // a pointless notification.
    if (tokens.stage_mode() == on) return;
    tokens.store_stage_mode(on);
    apply_preference();
}

}  // namespace ui_kit::theme
