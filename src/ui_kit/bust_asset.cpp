/*
 * Answers both calls from one embedded table, so lookup and listing cannot disagree.
 */
#include "ui_kit/bust_asset.h"

namespace ui_kit::mascot {

std::optional<std::string_view> bust_asset(std::string_view path) {
    return embedded::find_exact(embedded::bust_files(), path);
}

std::span<const embedded::File> busts() {
    return embedded::bust_files();
}

}  // namespace ui_kit::mascot
