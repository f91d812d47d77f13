/*
 * Returns the id that stays with an installation, reading it from a file in the data folder or
 * making a new one when that yields no UUID. A new id is returned only after its write and the
 * close have succeeded, so callers do not get one that failed to be stored.
 */
#include "platform/updates/install_id.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/atomic_file.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "base/white_space.h"
#include "platform/updates/errors.h"

namespace platform::updates {

base::Result<std::string> install_id(const std::filesystem::path& data_folder) {
    const std::filesystem::path path = install_id_path(data_folder);
    if (const auto text = base::read_file(path); text && base::is_valid_utf8(*text)) {
        if (auto id = base::parse_uuid(base::trim_white_space(*text))) return std::move(*id);
    }
    std::error_code error;
    std::filesystem::create_directories(data_folder, error);
    if (error)
        return std::unexpected(
            base::Error("creating " + data_folder.string(), base::system_error(error.value())));
    const std::string id = base::random_uuid();
    // Written in place: the id is small and a torn write only means a new id next time.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(writing_error(path, base::system_error(errno)));
    const bool written = base::write_all(fd, id);
    // The first failure is the one reported: close may overwrite errno, and its own error counts
    // only after a complete write.
    const int write_errno = errno;
    if (::close(fd) != 0 && written) return std::unexpected(writing_error(path, base::system_error(errno)));
    if (!written) return std::unexpected(writing_error(path, base::system_error(write_errno)));
    return id;
}

}  // namespace platform::updates
