/*
 * Finds and lists files by walking a table from front to back, so the first of two equal paths
 * wins and the results are views into the table, not copies.
 */
#include "ui_kit/embedded_files.h"

namespace ui_kit::embedded {

std::optional<std::string_view> find_exact(std::span<const File> table, std::string_view path) {
    for (const auto& file : table) {
        if (file.path == path) return file.bytes;
    }
    return std::nullopt;
}

void append_paths_starting_with(std::vector<std::string_view>& paths, std::span<const File> table,
                                std::string_view prefix) {
    for (const auto& file : table) {
        if (file.path.starts_with(prefix)) paths.push_back(file.path);
    }
}

}  // namespace ui_kit::embedded
