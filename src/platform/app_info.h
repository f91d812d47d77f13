#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/app_version.h"
#include "platform/user_environment.h"

namespace platform {

// The application's id: names the single-instance socket and crash reports' "app".
inline constexpr std::string_view kAppId = "com.penvor.tavix";

// What the program and the machine are, as crash reports carry it.
struct AppInfo {
    std::string version;              // kAppVersion
    std::string build;                // "<framework> <version>, release"
    std::string os;                   // "Debian GNU/Linux 12 (bookworm) (6.1.0-18-amd64)"
    std::optional<std::string> home;  // the user's home folder; also in a run with --home

    // Fills `os` from os-release and the kernel release, `home` from the
    // environment. Never fails: what cannot be read is left out.
    static AppInfo create(std::string version, std::string build,
                          const UserEnvironment& environment = UserEnvironment::of_process());
    static AppInfo create(std::string version, std::string build, const std::filesystem::path& os_release,
                          const UserEnvironment& environment = UserEnvironment::of_process());

    bool operator==(const AppInfo&) const = default;
};

// The UI framework's name and the version the program runs on ("Qt 6.4.2"): the About lines, the log's
// start line and crash reports all say this one.
std::string ui_framework_text();

// "name (build)", the build alone when the name is empty, the name alone without a build.
std::string compose_os_text(std::string_view name, const std::optional<std::string>& build);

// PRETTY_NAME of an os-release file, unquoted; empty when missing or unreadable.
std::string read_os_pretty_name(const std::filesystem::path& os_release);

}  // namespace platform
