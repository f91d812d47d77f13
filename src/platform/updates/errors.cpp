/*
 * Puts the failed step and its file in front of the system's error, which is kept as the cause.
 */
#include "platform/updates/errors.h"

namespace platform::updates {

base::Error writing_error(const std::filesystem::path& path, base::Error cause) {
    return base::Error("writing " + path.string(), std::move(cause));
}

base::Error starting_error(const std::filesystem::path& path, base::Error cause) {
    return base::Error("starting " + path.string(), std::move(cause));
}

}  // namespace platform::updates
