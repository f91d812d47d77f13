#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/user_environment.h"

// Starting the program, minimized, when the person signs in: an XDG autostart entry.
namespace platform::login_item {

struct Entry {
    std::string name;                                 // "Tavix"
    std::string program;                              // the executable's path, in double quotes
    std::vector<std::string> arguments;               // "--minimized"
    std::filesystem::path file;                       // $XDG_CONFIG_HOME/autostart/com.penvor.tavix.desktop
    std::vector<std::filesystem::path> system_files;  // the same name in each $XDG_CONFIG_DIRS/autostart
};

// Where the person's entry lives and what it runs. `exe` is the running
// executable unless a test names another.
base::Result<Entry> entry(const UserEnvironment& environment = UserEnvironment::of_process(),
                          std::optional<std::string> exe = std::nullopt);

base::Result<bool> is_enabled(const UserEnvironment& environment = UserEnvironment::of_process(),
                              std::optional<std::string> exe = std::nullopt);
base::Result<void> set_enabled(bool enabled,
                               const UserEnvironment& environment = UserEnvironment::of_process(),
                               std::optional<std::string> exe = std::nullopt);

}  // namespace platform::login_item
