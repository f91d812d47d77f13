#pragma once

#include <filesystem>

#include "base/error.h"
#include "platform/user_environment.h"

namespace platform {

// The four per-user folders. Resolving them creates nothing: each is made by
// the first part that writes into it.
struct Folders {
    std::filesystem::path config;   // settings.json, the single-instance name
    std::filesystem::path data;     // the program's own files (install id)
    std::filesystem::path logs;     // rolling log files
    std::filesystem::path crashes;  // crash reports and minidumps

    // All four directly under `home`, used exactly as given (a relative folder stays relative).
    static Folders under(const std::filesystem::path& home);
    // config and data below the XDG config and data homes, logs and crashes
    // below the XDG state home, each in Penvor/Tavix; or "the OS reported no home folder".
    static base::Result<Folders> per_user(const UserEnvironment& environment = UserEnvironment::of_process());

    bool operator==(const Folders&) const = default;
};

// The settings file in the config folder.
std::filesystem::path settings_path(const std::filesystem::path& config);

}  // namespace platform
