#pragma once

#include <optional>
#include <string_view>
#include <vector>

// The component kit's own icon set: 106 SVG icons under "icons/", sorted by path. Unlike the
// program's tables it accepts "\" as a separator.
namespace ui_kit::kit_assets {

// The bytes stored for `path` once every "\" in it is read as "/", or nothing.
std::optional<std::string_view> load(std::string_view path);
// Its paths that start with `prefix`, in its order.
std::vector<std::string_view> list(std::string_view prefix);

}  // namespace ui_kit::kit_assets
