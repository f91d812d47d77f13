#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace platform::sound {

// One file of the sound pack compiled into the program.
struct StoredFile {
    std::string_view path;  // relative to the pack, "/" between folder and name
    std::span<const std::byte> bytes;
};

// The pack's files, sorted by the bytes of their paths.
std::span<const StoredFile> stored_files();

// The bytes at `path` in a sorted table; a backslash stands for "/", nothing else is folded.
std::optional<std::span<const std::byte>> find_file(std::span<const StoredFile> table, std::string_view path);

// The embedded file at `path`.
std::optional<std::span<const std::byte>> asset(std::string_view path);

// The embedded `sons.json` as an owned text; none when it is missing or not UTF-8.
std::optional<std::string> load_manifest();

}  // namespace platform::sound
