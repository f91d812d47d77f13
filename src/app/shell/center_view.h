#pragma once

#include <cstdint>
#include <string_view>

namespace app::shell {

// The page in the centre of the window.
enum class CenterView : std::uint8_t { Home = 0, Messages = 1, Room = 2, Performance = 3, Settings = 4 };

// The variant's name, as the navigation log prints it.
std::string_view center_view_name(CenterView view);

}  // namespace app::shell
