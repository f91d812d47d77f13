/*
 * Replaces a file so that other processes see either the old or the new contents: the bytes go to
 * a temporary in the same folder, which is flushed, closed and then renamed over the target. Links
 * are followed first, so that the temporary lies beside the real file and the rename stays within
 * one folder. Until the rename the target is untouched, and a step that fails removes the
 * temporary. Reading a whole file is the plain counterpart.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <cerrno>

#include <system_error>

namespace base {
namespace {

Error step_error(std::string_view step, const std::filesystem::path& path, int code) {
    return Error(std::string(step) + " " + path.string(), system_error(code));
}

// The file a chain of symlinks ends at; it need not exist yet.
Result<std::filesystem::path> resolve_links(std::filesystem::path path) {
    constexpr int kMostLinks = 40;  // as the kernel's own limit
    for (int hop = 0; hop < kMostLinks; ++hop) {
        struct stat info{};
        // A failing lstat() ends the walk too, so a missing file is a valid end and other errors
        // are left for later steps to meet.
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) return std::unexpected(step_error("reading the link", path, ec.value()));
        // A relative link counts from the folder that holds it: /a/cur pointing to b/x gives
        // /a/b/x.
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return std::unexpected(step_error("following", path, ELOOP));
}

// Creates "<target>.XXXXXX.tmp" with a fresh name: two processes writing the
// same file never share a temporary. With O_EXCL the kernel applies the umask
// to `mode` itself. Returns the descriptor, or -1 with errno set.
int create_unique_temp(const std::filesystem::path& target, mode_t mode, std::string& name) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
        name = target.string() + ".";
        // 62 letters do not divide 256, so the first 8 come up slightly more often; a clash just
        // costs another attempt.
        for (const unsigned char byte : random) name.push_back(kLetters[byte % kLetters.size()]);
        name += ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        // Only a taken name is worth another try; other errors go back with the errno of open().
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents,
                                   FileAccess access) {
    auto resolved = resolve_links(path);
    if (!resolved) return std::unexpected(resolved.error());
    const std::filesystem::path& target = *resolved;
    // A bare file name has an empty parent path, which could be neither created nor opened, so "."
    // stands for it.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(step_error("creating", folder, ec.value()));

    struct stat existing{};
    const bool replaces = ::stat(target.c_str(), &existing) == 0;
    // A new shared file gets 0644 from the kernel, less the umask; anything
    // else starts private and only then gets the mode it keeps.
    const mode_t create_mode = !replaces && access == FileAccess::Shared ? 0644 : 0600;
    std::string temp;
    const int fd = create_unique_temp(target, create_mode, temp);
    if (fd < 0) return std::unexpected(step_error("creating", temp, errno));

    // Takes the code by value, so that close() and unlink() cannot overwrite the errno to be
    // reported.
    const auto fail = [&](std::string_view step, int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(step_error(step, temp, code));
    };
    // Unlike the mode given to open(), this one is not cut by the umask.
    if (replaces && ::fchmod(fd, existing.st_mode & 07777) != 0) return fail("setting the mode of", errno);
    if (!write_all(fd, contents)) return fail("writing", errno);
    // Without this flush the rename could reach the disk before the bytes, and a power cut could
    // leave an empty file.
    if (::fsync(fd) != 0) return fail("flushing", errno);
    // After a failed close() the descriptor is gone on Linux, so `fail`, which would close it
    // again, cannot be used here.
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return std::unexpected(step_error("closing", temp, code));
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return std::unexpected(step_error("renaming", temp, code));
    }
    // The rename itself lives in the folder: flush it too (best effort).
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

std::expected<std::string, ReadFileError> read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(ReadFileError{errno, system_error_text(errno)});
    std::string out;
    char buffer[64 * 1024];
    for (;;) {
        // The size is not asked for, so files that report zero, as many in /proc do, are read
        // whole too.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved before close(), which may change errno.
            const int code = errno;
            ::close(fd);
            return std::unexpected(ReadFileError{code, system_error_text(code)});
        }
        if (n == 0) break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace base
