#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "platform/http/client.h"
#include "platform/updates/config.h"
#include "platform/updates/release.h"
#include "platform/updates/semver.h"

namespace platform::updates {

// What this build asks releases for.
inline constexpr std::string_view kTarget = "linux";
inline constexpr std::string_view kArch = "x86_64";
inline constexpr std::string_view kPlatformKey = "linux-x86_64";
inline constexpr std::string_view kInstallIdHeader = "X-Tavix-Install-Id";
// The largest release document a check reads.
inline constexpr std::size_t kMaxDocumentBytes = std::size_t{1} << 20;

// How checks and the downloads of their releases reach the server and the system.
struct CheckOptions {
    // Each request, from connecting to the last byte.
    std::chrono::milliseconds timeout{30000};
    std::optional<std::filesystem::path> ca_file;  // tests' own authority
    // Whose install mode counts, and where installers go; the running executable and the temporary
    // folder when absent.
    std::optional<std::filesystem::path> executable;
    std::optional<std::filesystem::path> installer_folder;
};

// The request URL: the endpoint with its placeholders filled in, the version's "+" as "%2B".
base::Result<std::string> release_check_url(std::string_view endpoint, const SemVer& current);

// What checks send with: the release check's client, and the one its releases download with.
struct ReleaseClients {
    http::Client check;
    http::Client download;
};
base::Result<ReleaseClients> release_clients(const CheckOptions& options);

// Asks the release server whether a release newer than `version` exists; nothing when none does.
// Sends with `clients`, or with clients of its own when none are given. Failures after the request
// was built are "checking for updates: …".
base::Result<std::shared_ptr<Release>> check(const UpdaterConfig& config, std::string_view version,
                                             std::string_view install_id, const CheckOptions& options = {},
                                             const ReleaseClients* clients = nullptr);

// The program's checker: `check` with the built-in configuration, its checks and downloads sending
// with clients of its own, made at the first check.
class ConfiguredReleaseChecker final : public ReleaseChecker {
public:
    explicit ConfiguredReleaseChecker(UpdaterConfig config, CheckOptions options = {})
        : config_(std::move(config)), options_(std::move(options)) {}
    base::Result<std::shared_ptr<Release>> check(std::string_view version,
                                                 std::string_view install_id) override;
    void close() override;

private:
    // Made once (the HTTP library loads no earlier), closed at once when the checker already was.
    base::Result<ReleaseClients> clients();

    UpdaterConfig config_;
    CheckOptions options_;
    std::mutex mutex_;
    bool closed_ = false;
    std::optional<ReleaseClients> clients_;
};

}  // namespace platform::updates
