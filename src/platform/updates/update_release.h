#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "base/rfc3339.h"
#include "platform/updates/download.h"
#include "platform/updates/release.h"
#include "platform/updates/release_document.h"

namespace platform::updates {

// The release as the server announced it.
struct ReleaseInfo {
    std::string version;  // canonical
    std::optional<std::string> notes;
    std::optional<base::OffsetDateTime> pub_date;
    Package package;
};

// The release handle a check returns: its data never changes; the installer bytes, filled by a
// download and taken by an install, are guarded by their own mutex.
class UpdateRelease final : public Release {
public:
    UpdateRelease(ReleaseInfo info, RequestSettings settings, InstallMode mode,
                  std::filesystem::path installer_folder)
        : info_(std::move(info)),
          settings_(std::move(settings)),
          mode_(mode),
          installer_folder_(std::move(installer_folder)) {}

    [[nodiscard]] std::string version() const override { return info_.version; }
    [[nodiscard]] InstallMode install_mode() const override { return mode_; }
    std::expected<void, DownloadFailure> download(const DownloadProgress& progress) override;
    base::Result<void> install() override;

    [[nodiscard]] const ReleaseInfo& info() const { return info_; }
    [[nodiscard]] bool holds_installer() const;

private:
    const ReleaseInfo info_;
    const RequestSettings settings_;
    const InstallMode mode_;
    const std::filesystem::path installer_folder_;
    mutable std::mutex mutex_;
    std::optional<std::string> installer_;
};

}  // namespace platform::updates
