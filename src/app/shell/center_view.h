#pragma once

#include <QObject>

#include <cstdint>
#include <string_view>

namespace app::shell {

// The Shell's choices that its QML compares by name (Shell.Home, Shell.Navigation, …).
Q_NAMESPACE

// The page in the centre of the window.
enum class CenterView : std::uint8_t { Home = 0, Messages = 1, Room = 2, Performance = 3, Settings = 4 };
Q_ENUM_NS(CenterView)

// Which element holds the keyboard focus the Shell asked for.
enum class FocusTarget : std::uint8_t { Root = 0, Rail = 1, Column = 2, Navigation = 3 };
Q_ENUM_NS(FocusTarget)

// The variant's name, as the navigation log prints it.
std::string_view center_view_name(CenterView view);

}  // namespace app::shell
