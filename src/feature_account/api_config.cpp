/*
 * Decides whether sign-in is configured and with which issuer and resource. api_config reads the
 * environment, the three-argument api_config_from chooses between that pair and the build's, and
 * the two-argument one trims and checks the chosen pair. The pair is taken whole from one source,
 * never mixed. api_base_of serves both as the check on the resource and as the way to derive the
 * API's base.
 */
#include "feature_account/api_config.h"

#include "base/white_space.h"
#include "feature_account/build_settings.h"
#include "feature_account/log_target.h"
#include "platform/http/client.h"
#include "platform/log.h"
#include "platform/user_environment.h"

namespace feature_account {
namespace {

constexpr std::string_view kResourceSuffix = "/v1/storefront";

std::string without_trailing_slashes(std::string_view text) {
    while (text.ends_with('/')) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::optional<ApiConfig> api_config_from(std::string_view issuer, std::string_view resource) {
    issuer = base::trim_white_space(issuer);
    resource = base::trim_white_space(resource);
    // A build without either setting is a normal case and gets no warning, unlike one with half a
    // pair.
    if (issuer.empty() && resource.empty()) return std::nullopt;
    if (issuer.empty() || resource.empty()) {
        platform::log::warn(
            kLogTarget,
            "sign-in unavailable: the build sets only one of TAVIX_AUTH_ISSUER and TAVIX_API_RESOURCE");
        return std::nullopt;
    }
    if (!api_base_of(resource)) {
        platform::log::warn(kLogTarget,
                            "sign-in unavailable: the API resource does not end in /v1/storefront",
                            {{"resource", std::string(resource)}});
        return std::nullopt;
    }
    // The resource keeps a trailing "/" if it was given one; api_base_of strips it again when it
    // needs the base.
    return ApiConfig{without_trailing_slashes(issuer), std::string(resource), "tavix"};
}

std::optional<ApiConfig> api_config_from(std::string_view issuer, std::string_view resource,
                                         const EnvironmentSettings& environment) {
    // With neither variable set the build's pair is used silently; a single one set goes on to the
    // check below and ends in the warning.
    if (!environment.issuer && !environment.resource) return api_config_from(issuer, resource);
    const auto on_this_computer = [](const std::optional<std::string_view>& url) {
        // An unset value counts as not on this computer, so one loopback URL alone is not enough.
        return url && platform::http::names_loopback_host(base::trim_white_space(*url));
    };
    if (on_this_computer(environment.issuer) && on_this_computer(environment.resource)) {
        return api_config_from(*environment.issuer, *environment.resource);
    }
    platform::log::warn(
        kLogTarget,
        "ignoring TAVIX_AUTH_ISSUER and TAVIX_API_RESOURCE from the environment: both must be set and "
        "name this computer");
    return api_config_from(issuer, resource);
}

std::optional<ApiConfig> api_config() {
    const auto environment = platform::UserEnvironment::of_process();
    const auto issuer = environment.variable("TAVIX_AUTH_ISSUER");
    const auto resource = environment.variable("TAVIX_API_RESOURCE");
    // The settings hold views, so the locals above must live until this call returns; the
    // ApiConfig it gives owns copies.
    return api_config_from(kBuildAuthIssuer, kBuildApiResource, {issuer, resource});
}

std::optional<std::string> api_base_of(std::string_view resource) {
    // For example "host/v1/storefront/" loses its last "/" to become 18 characters, and cutting
    // the 14 of the suffix leaves "host". White space is not trimmed here, so a trailing blank
    // would make the check fail.
    const std::string trimmed = without_trailing_slashes(resource);
    if (!trimmed.ends_with(kResourceSuffix)) return std::nullopt;
    return trimmed.substr(0, trimmed.size() - kResourceSuffix.size());
}

}  // namespace feature_account
