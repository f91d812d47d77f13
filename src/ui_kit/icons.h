#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "ui_kit/embedded_files.h"

// The program's own 31 icons ("icons/<name>.svg"), bare SVG documents that draw in currentColor.
namespace ui_kit::assets {

// The icon's SVG text when `path` is exactly one of the program's icon paths.
std::optional<std::string_view> icon_svg(std::string_view path);
// The icon table, in its order.
std::span<const embedded::File> program_icons();

}  // namespace ui_kit::assets
