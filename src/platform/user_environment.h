#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What the per-user lookups read from the process: environment variables and
// the user's passwd entry. Tests hand in their own.
struct UserEnvironment {
    std::function<std::optional<std::string>(std::string_view name)> variable;
    std::function<std::optional<std::string>()> passwd_home;

    static UserEnvironment of_process();

    // $HOME when set and not empty, else the passwd entry's folder when not empty.
    [[nodiscard]] std::optional<std::string> home() const;
};

}  // namespace platform
