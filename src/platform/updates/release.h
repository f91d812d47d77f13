#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace platform::updates {

// Where an update job failed.
enum class UpdatePhase : std::uint8_t { Check, Download, Signature, Install };
std::string_view debug_text(UpdatePhase phase);

// Why this copy cannot update itself; only NotInstalled and Unknown occur here.
enum class NoSelfUpdate : std::uint8_t {
    NotAnAppImage,
    NotABundle,
    Translocated,
    NotWritable,
    NotInstalled,
    Unknown
};
std::string_view display_text(NoSelfUpdate reason);

// Installer: set up by the installer, so the downloaded installer updates it. Manual: the person
// downloads and installs the release by hand, for `reason`.
struct InstallMode {
    enum class Kind : std::uint8_t { Installer, Manual };
    Kind kind = Kind::Manual;
    NoSelfUpdate reason = NoSelfUpdate::Unknown;  // only for Manual

    static InstallMode installer() { return {Kind::Installer, NoSelfUpdate::Unknown}; }
    static InstallMode manual(NoSelfUpdate why) { return {Kind::Manual, why}; }
    friend bool operator==(const InstallMode&, const InstallMode&) = default;
};

// The release's package format as the release document names it.
enum class PackageFormat : std::uint8_t { Nsis, Wix, AppImage, App };

// A failed download: the phase (Download or Signature) and the error, "downloading the update: …".
struct DownloadFailure {
    UpdatePhase phase = UpdatePhase::Download;
    base::Error error;
};

// A whole percent from 0 to 100, or nothing when the answer's length is unknown.
using DownloadProgress = std::function<void(std::optional<int> percent)>;

// A newer release a check found, shared by the update model and its background jobs.
class Release {
public:
    virtual ~Release() = default;
    // In canonical form: a release announced as v1.4.0 answers 1.4.0.
    [[nodiscard]] virtual std::string version() const = 0;
    [[nodiscard]] virtual InstallMode install_mode() const = 0;
    // Blocking: fetches and verifies the package, reporting progress on the calling thread; on success
    // the checked bytes replace any held before, on failure those stay.
    virtual std::expected<void, DownloadFailure> download(const DownloadProgress& progress) = 0;
    // Blocking: starts the downloaded installer; the bytes are used up whatever the outcome.
    virtual base::Result<void> install() = 0;
};

// Runs release checks for the update model. The result holds no release when nothing newer exists.
class ReleaseChecker {
public:
    virtual ~ReleaseChecker() = default;
    virtual base::Result<std::shared_ptr<Release>> check(std::string_view version,
                                                         std::string_view install_id) = 0;
    // Ends every check and every download of its releases in flight, and every later one, at once
    // (for the quit).
    virtual void close() {}
};

}  // namespace platform::updates
