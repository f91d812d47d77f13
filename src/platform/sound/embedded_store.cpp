/*
 * Looks up files of the embedded pack by path with a binary search and hands out views of their
 * stored bytes without copying, except for the manifest, which is copied into a string.
 */
#include "platform/sound/embedded_store.h"

#include <algorithm>

#include "base/utf8.h"

namespace platform::sound {

std::optional<std::span<const std::byte>> find_file(std::span<const StoredFile> table,
                                                    std::string_view path) {
    std::string wanted(path);
    std::ranges::replace(wanted, '\\', '/');
    const auto it = std::ranges::lower_bound(table, std::string_view(wanted), {}, &StoredFile::path);
    // lower_bound gives the first path not below the wanted one, so a miss can land on a
    // neighbour.
    if (it == table.end() || it->path != wanted) return std::nullopt;
    return it->bytes;
}

std::optional<std::span<const std::byte>> asset(std::string_view path) {
    return find_file(stored_files(), path);
}

std::optional<std::string> load_manifest() {
    const auto bytes = asset("sons.json");
    if (!bytes) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!base::is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace platform::sound
