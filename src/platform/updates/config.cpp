#include "platform/updates/config.h"

#include "base/white_space.h"
#include "platform/updates/build_settings.h"

namespace platform::updates {

std::optional<UpdaterConfig> config_from(std::string_view endpoint, std::string_view public_key) {
    endpoint = base::trim_white_space(endpoint);
    public_key = base::trim_white_space(public_key);
    if (endpoint.empty() || public_key.empty()) return std::nullopt;
    return UpdaterConfig{std::string(endpoint), std::string(public_key)};
}

std::optional<UpdaterConfig> config() { return config_from(build_settings::kEndpoint, build_settings::kPublicKey); }

std::optional<std::string> manual_page() {
    const std::string_view page = base::trim_white_space(build_settings::kManualDownloadPage);
    if (page.empty()) return std::nullopt;
    return std::string(page);
}

}  // namespace platform::updates
