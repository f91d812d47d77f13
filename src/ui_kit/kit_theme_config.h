#pragma once

#include <QColor>
#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace ui_kit {

enum class KitMode : std::uint8_t { Light = 0, Dark = 1 };

std::string_view mode_text(KitMode mode);  // "light" or "dark"

// The component kit's name, as its schema errors and the theme's errors call it.
inline constexpr std::string_view kKitName = "Tavix Kit";

// One configuration of the kit's theme. Built only from a JSON object through `from_json`, which
// starts from the kit's defaults for the object's mode, so keys and colour keys left out keep them.
struct KitThemeConfig {
    std::string name;
    KitMode mode = KitMode::Light;
    bool is_default = false;
    double font_size = 16;
    std::string font_family;
    double mono_font_size = 13;
    std::string mono_font_family;
    std::uint64_t radius = 6;              // pixels at 100% scale
    std::uint64_t radius_lg = 8;           // pixels at 100% scale
    bool shadow = true;                    // overlays cast shadows
    std::optional<std::string> highlight;  // the name of a code-highlight style; none draws plain
    std::map<std::string, QColor, std::less<>> colors;  // every kit colour key

    // The colour of a kit colour key; an unknown key is a fault of the caller's code.
    [[nodiscard]] QColor color(std::string_view key) const;

    static KitThemeConfig defaults(KitMode mode);
    static base::Result<KitThemeConfig> from_json(const nlohmann::ordered_json& object);
};

}  // namespace ui_kit
