#pragma once

#include <string_view>

// The log targets the Shell's parts write under.
namespace app::shell {

inline constexpr std::string_view kShellTarget = "tavix::shell";
inline constexpr std::string_view kGuildsTarget = "tavix::shell::guilds";
inline constexpr std::string_view kUpdatesTarget = "tavix::shell::updates";
inline constexpr std::string_view kMascotTarget = "tavix::shell::mascot";

}  // namespace app::shell
