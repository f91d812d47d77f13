/*
 * Finds the program's embedded SVG icons by exact path and gives access to their whole table.
 */
#include "ui_kit/icons.h"

namespace ui_kit::assets {

std::optional<std::string_view> icon_svg(std::string_view path) {
    return embedded::find_exact(embedded::program_icon_files(), path);
}

std::span<const embedded::File> program_icons() {
    return embedded::program_icon_files();
}

}  // namespace ui_kit::assets
