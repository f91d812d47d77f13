#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

// The bytes of the file whose path equals `path` byte for byte (lengths first), or nothing.
std::optional<std::string_view> find_exact(std::span<const File> table, std::string_view path);
// Appends the table's paths that start with `prefix`, in table order.
void append_paths_starting_with(std::vector<std::string_view>& paths, std::span<const File> table,
                                std::string_view prefix);

}  // namespace ui_kit::embedded
