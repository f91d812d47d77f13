#pragma once

#include <filesystem>

#include "base/error.h"

namespace platform::updates {

// The errors of the update helpers' file steps: the step and the file, caused by
// the system's error.

// "writing <path>": saving the downloaded installer or a new install id failed.
base::Error writing_error(const std::filesystem::path& path, base::Error cause);
// "starting <path>": the downloaded installer could not be started.
base::Error starting_error(const std::filesystem::path& path, base::Error cause);

}  // namespace platform::updates
