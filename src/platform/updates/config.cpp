/*
 * Decides which update endpoint and public key the program uses, and supplies the manual download
 * page. config() reads the environment and passes it with the built-in values to the four-argument
 * config_from, which picks one pair and leaves trimming and the empty check to the two-argument
 * one. Endpoint and key therefore come from the same source and are not mixed.
 */
#include "platform/updates/config.h"

#include "base/white_space.h"
#include "platform/http/client.h"
#include "platform/log.h"
#include "platform/updates/build_settings.h"
#include "platform/user_environment.h"

namespace platform::updates {

std::optional<UpdaterConfig> config_from(std::string_view endpoint, std::string_view public_key) {
    endpoint = base::trim_white_space(endpoint);
    public_key = base::trim_white_space(public_key);
    if (endpoint.empty() || public_key.empty()) return std::nullopt;
    return UpdaterConfig{std::string(endpoint), std::string(public_key)};
}

std::optional<UpdaterConfig> config_from(std::string_view endpoint, std::string_view public_key,
                                         std::optional<std::string_view> environment_endpoint,
                                         std::optional<std::string_view> environment_public_key) {
    if (!environment_endpoint && !environment_public_key) return config_from(endpoint, public_key);
    // The host is tested on the trimmed endpoint, the same text the two-argument overload stores.
    if (environment_endpoint && environment_public_key &&
        http::names_loopback_host(base::trim_white_space(*environment_endpoint))) {
        // There is no way back to the built-in pair from here: a blank key in the environment
        // gives nothing, which turns updates off.
        return config_from(*environment_endpoint, *environment_public_key);
    }
    log::warn(
        "platform::updates",
        "ignoring TAVIX_UPDATE_ENDPOINT and TAVIX_UPDATE_PUBLIC_KEY from the environment: both must be set "
        "and the endpoint must name this computer");
    return config_from(endpoint, public_key);
}

std::optional<UpdaterConfig> config() {
    const auto environment = UserEnvironment::of_process();
    const auto endpoint = environment.variable("TAVIX_UPDATE_ENDPOINT");
    const auto public_key = environment.variable("TAVIX_UPDATE_PUBLIC_KEY");
    return config_from(build_settings::kEndpoint, build_settings::kPublicKey, endpoint, public_key);
}

std::optional<std::string> manual_page() {
    const std::string_view page = base::trim_white_space(build_settings::kManualDownloadPage);
    if (page.empty()) return std::nullopt;
    return std::string(page);
}

}  // namespace platform::updates
