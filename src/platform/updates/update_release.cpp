/*
 * Carries installer bytes from a download to an install through one mutex-guarded slot. A
 * successful download fills the slot and an install empties it, so each install needs its own
 * earlier download.
 */
#include "platform/updates/update_release.h"

#include <utility>

#include "platform/updates/install.h"

namespace platform::updates {

std::expected<void, DownloadFailure> UpdateRelease::download(const DownloadProgress& progress) {
    auto package = download_package(info_.package.url, info_.package.signature, settings_, progress);
    if (!package) return std::unexpected(package.error());
    // Taken only after the transfer, so holds_installer() never waits on the network. A failed
    // download has already returned and leaves earlier bytes in place.
    const std::lock_guard lock(mutex_);
    installer_ = std::move(*package);
    return {};
}

base::Result<void> UpdateRelease::install() {
    if (mode_.kind == InstallMode::Kind::Manual)
        return std::unexpected(base::Error("this installation cannot update itself (" +
                                           std::string(display_text(mode_.reason)) + ")"));
    std::optional<std::string> bytes;
    {
        const std::lock_guard lock(mutex_);
        // Taking the bytes under the lock means two simultaneous installs cannot both launch them.
        // They are gone even if the launch then fails.
        bytes = std::exchange(installer_, std::nullopt);
    }
    if (!bytes) return std::unexpected(base::Error("no installer was downloaded"));
    return launch_installer_in(installer_folder_, *bytes);
}

bool UpdateRelease::holds_installer() const {
    const std::lock_guard lock(mutex_);
    return installer_.has_value();
}

}  // namespace platform::updates
