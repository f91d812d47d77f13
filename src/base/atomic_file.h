#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace base {

// Replaces `path` with `contents` so that a crash or power cut leaves either the
// old file or the new one: the parent folders are created, the bytes go to a
// unique ".tmp" sibling that is flushed to disk, then renamed over `path`.
// Errors name the step and the path ("writing /x/settings.json.Ab12.tmp: No space left on device").
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents);

// Writes all of `bytes` to the descriptor, retrying short and interrupted
// writes; false (errno set) on failure.
bool write_all(int fd, std::string_view bytes);

// Reads a whole file. Errors carry errno in `code` so callers can tell "missing" apart.
struct ReadFileError {
    int code = 0;
    std::string text;
};
std::expected<std::string, ReadFileError> read_file(const std::filesystem::path& path);

}  // namespace base
