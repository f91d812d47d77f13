#pragma once

#include <string>

#include "base/error.h"

namespace platform {

// Opens `url` in the person's browser: xdg-open, which picks it as the desktop is set up, is given the URL
// as its one argument and started apart from this program (see start_child); it is reaped once it ends.
base::Result<void> open_in_browser(const std::string& url);

}  // namespace platform
