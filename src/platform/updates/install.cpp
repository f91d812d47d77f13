/*
 * Tells whether this copy of the program was set up by an installer, and saves and starts
 * downloaded installers. The install mode follows from the folder of the running executable alone.
 * launch_installer_in clears away earlier installers, writes the bytes under a fresh random name
 * and starts that file; the order matters, and a failed write means that nothing is started.
 */
#include "platform/updates/install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/atomic_file.h"
#include "base/utf8.h"
#include "base/uuid.h"
#include "platform/child_process.h"
#include "platform/updates/errors.h"

namespace platform::updates {
namespace {

base::Result<void> start_installer(const std::filesystem::path& path) {
    // Its own session, so it outlives the program that quits for it.
    auto started = start_child(path, {"/P", "/R", "/NS"}, {.own_session = true});
    if (!started) return std::unexpected(starting_error(path, started.error()));
    return {};
}

}  // namespace

std::optional<std::filesystem::path> running_executable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) return std::nullopt;
    return path;
}

InstallMode install_mode_of(const std::optional<std::filesystem::path>& executable) {
    if (!executable) return InstallMode::manual(NoSelfUpdate::Unknown);
    // Neither a bare name such as "tavix", which has no parent, nor "/", which is its own parent,
    // gives a folder to look in.
    if (!executable->has_parent_path() || executable->parent_path() == *executable)
        return InstallMode::manual(NoSelfUpdate::NotInstalled);
    std::error_code error;
    // A lookup that fails returns false, so it counts as no uninstaller and `error` is not read.
    if (std::filesystem::is_regular_file(executable->parent_path() / kUninstallerName, error))
        return InstallMode::installer();
    return InstallMode::manual(NoSelfUpdate::NotInstalled);
}

InstallMode install_mode() {
    return install_mode_of(running_executable());
}

base::Result<void> write_new_installer(const std::filesystem::path& path, std::string_view bytes) {
    // The temporary folder is shared: a name someone else placed (a file or a link) is never opened.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) return std::unexpected(writing_error(path, base::system_error(errno)));
    // The umask can take bits away from the mode given to open: 0177 would leave 0600, a file that
    // cannot be executed. fchmod is not subject to it.
    const bool written = ::fchmod(fd, 0700) == 0 && base::write_all(fd, bytes) && ::fsync(fd) == 0;
    // Kept now because close may overwrite errno.
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!written) return std::unexpected(writing_error(path, base::system_error(error)));
    if (!closed) return std::unexpected(writing_error(path, base::system_error(errno)));
    return {};
}

void remove_earlier_installers(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        // The cleaned-up name serves the comparison only; the removal below uses the entry's own
        // path.
        const std::string name = base::to_valid_utf8(entries->path().filename().native());
        if (!name.starts_with(kInstallerPrefix) || !name.ends_with(kInstallerSuffix)) continue;
        // Separate from the loop's `error`, so one file that cannot be removed does not end the
        // clean-up.
        std::error_code ignored;
        std::filesystem::remove(entries->path(), ignored);
    }
}

base::Result<void> launch_installer_in(const std::filesystem::path& folder, std::string_view bytes) {
    // Done before the new file exists, because its name fits the same prefix and suffix and it
    // would be removed too.
    remove_earlier_installers(folder);
    const std::filesystem::path path =
        folder / (std::string(kInstallerPrefix) + base::random_uuid() + std::string(kInstallerSuffix));
    if (auto written = write_new_installer(path, bytes); !written) return written;
    return start_installer(path);
}

std::filesystem::path temporary_folder() {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    return error ? std::filesystem::path("/tmp") : folder;
}

}  // namespace platform::updates
