#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>

#include "base/error.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme_config.h"
#include "ui_kit/tokens.h"

// Makes the component kit follow the design tokens, and owns the two switches that pick the mode shown:
// the appearance preference and stage mode. Main thread only.
namespace ui_kit::theme {

// A radius in whole pixels: nearest, halves away from zero; below 0 or NaN gives 0, beyond the range
// the largest value.
std::uint64_t kit_radius(float radius);

// The JSON object of one mode's kit configuration, before the kit's schema reads it.
base::Result<nlohmann::ordered_json> kit_theme_object(const DesignTokens& tokens, KitMode mode);
base::Result<KitThemeConfig> build_kit_theme(const DesignTokens& tokens, KitMode mode);

// Builds both kit configurations and Tokens, stores Tokens as the global and hands the configurations to
// the kit without applying either. Changes nothing when it fails. The kit must be initialised.
base::Result<void> install(const DesignTokens& tokens);

void apply_kit_themes(bool force, std::shared_ptr<const KitThemeConfig> light,
                      std::shared_ptr<const KitThemeConfig> dark);

// Stores the preference (observers of Tokens are told, even when it is the same) and applies it, unless
// stage mode holds the kit dark.
void set_appearance(tokens::Appearance appearance);
// Nothing at all when `on` is already the state; else stores it and applies the preference.
void set_stage_mode(bool on);

}  // namespace ui_kit::theme
