#include "base/atomic_file.h"

#include <fcntl.h>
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

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view contents) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return std::unexpected(step_error("creating", folder, ec.value()));

    // mkstemps keeps the ".tmp" suffix while making the name unique, so two
    // processes writing the same file never share a temporary.
    std::string temp = path.string() + ".XXXXXX.tmp";
    const int fd = ::mkstemps(temp.data(), 4);
    if (fd < 0) return std::unexpected(step_error("creating", temp, errno));
    // mkstemps makes the file 0600; use the usual permissions a plain create would give.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);

    const auto fail = [&](std::string_view step, int code) {
        ::close(fd);
        ::unlink(temp.c_str());
        return std::unexpected(step_error(step, temp, code));
    };
    if (!write_all(fd, contents)) return fail("writing", errno);
    if (::fsync(fd) != 0) return fail("flushing", errno);
    if (::close(fd) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return std::unexpected(step_error("closing", temp, code));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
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
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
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
