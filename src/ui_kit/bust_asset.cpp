#include "ui_kit/bust_asset.h"

namespace ui_kit::mascot {

std::optional<std::string_view> bust_asset(std::string_view path) {
    for (const auto& bust : embedded::bust_files()) {
        if (bust.path == path) return bust.bytes;
    }
    return std::nullopt;
}

std::span<const embedded::File> busts() {
    return embedded::bust_files();
}

}  // namespace ui_kit::mascot
