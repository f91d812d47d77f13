#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace feature_account {

// The build's sign-in configuration.
struct ApiConfig {
    std::string issuer;    // trimmed, without trailing "/"
    std::string resource;  // trimmed, as configured
    std::string client_id;
    bool operator==(const ApiConfig&) const = default;
};

// The rule over the two build settings: both empty is no configuration; one empty, or a resource that
// does not end in "/v1/storefront", is no configuration and a warning; else the trimmed texts with the
// issuer's trailing "/" removed. The one check of the configuration: the Shell chooses its source, and
// the Account enables itself, by what this answers.
std::optional<ApiConfig> api_config_from(std::string_view issuer, std::string_view resource);

// The two settings the environment may give in place of the build's (unset: none).
struct EnvironmentSettings {
    std::optional<std::string_view> issuer;
    std::optional<std::string_view> resource;
};

// The build's two settings, or the environment's when both are set and both name this computer (a
// test world on loopback): a token never goes elsewhere on the environment's word. A pair set otherwise
// is ignored with a warning.
std::optional<ApiConfig> api_config_from(std::string_view issuer, std::string_view resource,
                                         const EnvironmentSettings& environment);

// The configuration this build carries (TAVIX_AUTH_ISSUER and TAVIX_API_RESOURCE), or the loopback pair
// of the same names in the environment.
std::optional<ApiConfig> api_config();

// The API's base URL: the resource without its trailing "/" and its final "/v1/storefront"; nothing
// when the resource does not end so.
std::optional<std::string> api_base_of(std::string_view resource);

}  // namespace feature_account
