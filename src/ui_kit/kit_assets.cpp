/*
 * Looks up icons embedded in the program by path and lists their paths by prefix, both over one
 * table sorted by path.
 */
#include "ui_kit/kit_assets.h"

#include <algorithm>
#include <string>

#include "ui_kit/embedded_files.h"

namespace ui_kit::kit_assets {

std::optional<std::string_view> load(std::string_view path) {
    std::string normal(path);
    std::ranges::replace(normal, '\\', '/');
    const auto files = embedded::kit_icon_files();
    // The binary search gives the first path not below `normal`, so a missing icon lands on a
    // neighbour or the end.
    const auto found = std::ranges::lower_bound(files, std::string_view(normal), {}, &embedded::File::path);
    if (found == files.end() || found->path != normal) return std::nullopt;
    return found->bytes;
}

std::vector<std::string_view> list(std::string_view prefix) {
    std::vector<std::string_view> paths;
    embedded::append_paths_starting_with(paths, embedded::kit_icon_files(), prefix);
    return paths;
}

}  // namespace ui_kit::kit_assets
