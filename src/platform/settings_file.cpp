// The settings file on disk: read at start-up, written whole after each change.
#include "platform/settings.h"

#include <cerrno>

#include "base/atomic_file.h"
#include "platform/log.h"

namespace platform {

Settings load_settings(const std::filesystem::path& path) {
    const auto bytes = base::read_file(path);
    if (!bytes) {
        // Only ENOENT is silent; another read error, such as a denied permission, is logged.
        if (bytes.error().code != ENOENT) {
            log::warn("platform::settings", "settings file is unreadable; using defaults",
                      {{"path", path}, {"error", bytes.error().text}});
        }
        return Settings{};
    }
    // All or nothing: one bad value, such as an unknown theme text, discards the file's other
    // settings too.
    auto settings = parse_settings(*bytes);
    if (!settings) {
        log::warn("platform::settings", "settings file is invalid; using defaults",
                  {{"path", path}, {"error", settings.error().display()}});
        return Settings{};
    }
    // Moved out, as returning *settings would copy.
    return std::move(*settings);
}

base::Result<void> save_settings(const std::filesystem::path& path, const Settings& settings) {
    // The text is built in full before the file is touched.
    return base::write_file_atomically(path, settings_json(settings));
}

}  // namespace platform
