#pragma once

#include <span>
#include <string_view>

// Tables of files compiled into the program at build time (see embedded_assets.cmake). Every view
// points into the executable's constant data and lives as long as the program.
namespace ui_kit::embedded {

struct File {
    std::string_view path;
    std::string_view bytes;
};

std::span<const File> brand_files();
std::span<const File> bust_files();
std::span<const File> program_icon_files();
// Sorted by path.
std::span<const File> kit_icon_files();

}  // namespace ui_kit::embedded
