#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::updates {

// Where releases are checked and the key they are signed with, both set when the program is built.
struct UpdaterConfig {
    // The release-check URL template with "{{target}}", "{{arch}}" and "{{current_version}}".
    std::string endpoint;
    // A minisign .pub file (comment line and key line) as standard base64.
    std::string public_key;

    friend bool operator==(const UpdaterConfig&, const UpdaterConfig&) = default;
};

// The built-in configuration; nothing when either value is empty after trimming (updates are off).
// TAVIX_UPDATE_ENDPOINT and TAVIX_UPDATE_PUBLIC_KEY in the environment replace it only together and
// only for an endpoint on this computer (a release server of tests or runs by hand).
std::optional<UpdaterConfig> config();
// The same rule for given values.
std::optional<UpdaterConfig> config_from(std::string_view endpoint, std::string_view public_key);
// The rule for the built-in values and those of the environment, each unset when missing there.
std::optional<UpdaterConfig> config_from(std::string_view endpoint, std::string_view public_key,
                                         std::optional<std::string_view> environment_endpoint,
                                         std::optional<std::string_view> environment_public_key);

// The built-in address of the manual download page, trimmed; nothing when empty.
std::optional<std::string> manual_page();

}  // namespace platform::updates
