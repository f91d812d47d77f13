#pragma once

#include <filesystem>
#include <string_view>

#include "base/error.h"
#include "platform/user_environment.h"

namespace platform {

// Makes the desktop start `exe` with the link for every link of `scheme`: an
// application entry "<app id>-<scheme>.desktop" in $XDG_DATA_HOME/applications
// naming x-scheme-handler/<scheme>, made the default in $XDG_CONFIG_HOME/mimeapps.list.
// Repeating it rewrites the same entry; other lines of mimeapps.list stay.
base::Result<void> register_url_scheme(std::string_view scheme, std::string_view display_name,
                                       std::string_view exe,
                                       const UserEnvironment& environment = UserEnvironment::of_process());

}  // namespace platform
