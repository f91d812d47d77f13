#pragma once

#include <QRectF>

#include <optional>

#include "platform/launch_options.h"

namespace app {

inline constexpr double kDefaultWindowWidth = 1280.0;
inline constexpr double kDefaultWindowHeight = 800.0;
inline constexpr double kMinimumWindowWidth = 720.0;
inline constexpr double kMinimumWindowHeight = 480.0;
// The window never opens larger than this share of the primary display.
inline constexpr double kDisplayShare = 0.9;

// The primary display in logical pixels: its whole monitor and the part without panels.
struct Display {
    QRectF full;
    QRectF work_area;
};

// Where the main window opens: the requested size (or the default) raised to the minimum, then capped
// to the display's share (the cap wins), centred in the work area. Without a display: at 0, 0, uncapped.
QRectF window_bounds(const std::optional<platform::WindowSize>& requested,
                     const std::optional<Display>& display);

}  // namespace app
