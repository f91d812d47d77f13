#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/updates/release.h"

namespace platform::updates {

// Beside the executable of a copy the installer set up.
inline constexpr std::string_view kUninstallerName = "uninstall.exe";
// Downloaded installers: the prefix, a random UUID, the suffix.
inline constexpr std::string_view kInstallerPrefix = "tavix-update-";
inline constexpr std::string_view kInstallerSuffix = ".exe";

// The running executable's path (/proc/self/exe), or nothing when the system does not say.
std::optional<std::filesystem::path> running_executable();

// Installer when a file "uninstall.exe" lies beside `executable`; Manual otherwise (Unknown without
// a path, NotInstalled without a parent folder or the file).
InstallMode install_mode_of(const std::optional<std::filesystem::path>& executable);
// The install mode of the running executable.
InstallMode install_mode();

// Removes the earlier installers in `folder`: names starting with kInstallerPrefix and ending with
// kInstallerSuffix exactly. Anything that fails is left as it is.
void remove_earlier_installers(const std::filesystem::path& folder);

// Writes `bytes` to a new file at `path`, mode 0700, flushed to disk. The temporary folder is shared: a
// file or a link that someone else placed at that name fails the write and stays as it was.
base::Result<void> write_new_installer(const std::filesystem::path& path, std::string_view bytes);

// Writes `bytes` to a new installer file in `folder` (never an existing file or link: created
// exclusively, mode 0700, flushed to disk) after the clean-up, and starts exactly that file with
// "/P", "/R", "/NS" in a session of its own, without waiting for it.
base::Result<void> launch_installer_in(const std::filesystem::path& folder, std::string_view bytes);
// Where installers go when no folder is given: $TMPDIR, else /tmp.
std::filesystem::path temporary_folder();

}  // namespace platform::updates
