/*
 * Works out where the program's folders lie, either side by side under a given root or spread over
 * the XDG base folders, by joining paths from the environment and fixed names.
 */
#include "platform/folders.h"

#include <optional>

namespace platform {
namespace {

// An XDG base folder: the variable when it holds an absolute path (relative
// ones are invalid by the XDG rules and ignored), else the home-relative default.
std::optional<std::filesystem::path> xdg_base(const UserEnvironment& environment, std::string_view variable,
                                              std::string_view fallback_under_home) {
    // A variable that is set but empty counts as unset, and testing for that first keeps front()
    // off an empty string.
    if (const auto value = environment.variable(variable);
        value && !value->empty() && value->front() == '/') {
        return std::filesystem::path(*value);
    }
    const auto home = environment.home();
    if (!home) return std::nullopt;
    // The fallback has to be relative, because joining an absolute path with / would drop the home
    // folder.
    return std::filesystem::path(*home) / fallback_under_home;
}

}  // namespace

Folders Folders::under(const std::filesystem::path& home) {
    return Folders{home / "config", home / "data", home / "logs", home / "crashes"};
}

base::Result<Folders> Folders::per_user(const UserEnvironment& environment) {
    const auto config_home = xdg_base(environment, "XDG_CONFIG_HOME", ".config");
    const auto data_home = xdg_base(environment, "XDG_DATA_HOME", ".local/share");
    const auto state_home = xdg_base(environment, "XDG_STATE_HOME", ".local/state");
    // One missing base fails the whole result. When all three variables hold absolute paths, the
    // home folder is never asked for.
    if (!config_home || !data_home || !state_home) {
        return std::unexpected(base::Error("the OS reported no home folder"));
    }
    const auto product = [](const std::filesystem::path& base) { return base / "Penvor" / "Tavix"; };
    return Folders{
        .config = product(*config_home) / "config",
        .data = product(*data_home) / "data",
        .logs = product(*state_home) / "data" / "logs",
        .crashes = product(*state_home) / "data" / "crashes",
    };
}

std::filesystem::path settings_path(const std::filesystem::path& config) {
    return config / "settings.json";
}

}  // namespace platform
