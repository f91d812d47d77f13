#include "ui_kit/icons.h"

namespace ui_kit::assets {

std::optional<std::string_view> icon_svg(std::string_view path) {
    // string_view equality compares the lengths before the bytes.
    for (const auto& icon : embedded::program_icon_files()) {
        if (icon.path == path) return icon.bytes;
    }
    return std::nullopt;
}

std::span<const embedded::File> program_icons() {
    return embedded::program_icon_files();
}

}  // namespace ui_kit::assets
