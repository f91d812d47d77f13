#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"

namespace base {

// Who may read a file that is written for the first time.
enum class FileAccess {
    Shared,   // 0644 less the umask, as a plain create gives
    Private,  // 0600, for data such as crash reports
};

// Replaces `path` with `contents` so that a crash or power cut leaves either the
// old file or the new one: the parent folders are created, the bytes go to a
// unique ".tmp" sibling that is flushed to disk, then renamed over `path`.
// An existing file keeps its mode; when `path` is a symlink, the file it points
// to is replaced and the link stays. The process umask is never changed.
// Errors name the step and the path ("writing /x/settings.json.Ab12.tmp: No space left on device").
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                                   FileAccess access = FileAccess::Shared);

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
