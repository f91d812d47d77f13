/*
 * Supplies the process's environment variables and passwd entry as two replaceable functions, and
 * finds the home folder by asking the first and then the second.
 */
#include "platform/user_environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace platform {

UserEnvironment UserEnvironment::of_process() {
    return UserEnvironment{
        .variable = [](std::string_view name) -> std::optional<std::string> {
            // getenv needs a terminated string, which a string_view does not promise, hence the
            // copy.
            const char* value = std::getenv(std::string(name).c_str());
            if (value == nullptr) return std::nullopt;
            return std::string(value);
        },
        .passwd_home = []() -> std::optional<std::string> {
            long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
            // sysconf returns -1 when there is no fixed limit; 16384 bytes are used then.
            std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
            passwd entry{};
            passwd* found = nullptr;
            // A user without an entry gives return code 0 with a null result, so both are tested.
            if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
                found == nullptr || found->pw_dir == nullptr) {
                return std::nullopt;
            }
            // pw_dir points into the local buffer, so the text must be copied before returning.
            return std::string(found->pw_dir);
        },
    };
}

std::optional<std::string> UserEnvironment::home() const {
    if (auto value = variable("HOME"); value && !value->empty()) return value;
    if (auto value = passwd_home(); value && !value->empty()) return value;
    return std::nullopt;
}

}  // namespace platform
