/*
 * Computes the main window's opening rectangle by raising the size, capping it, then centring it;
 * the caps come last so that they win.
 */
#include "app/window_bounds.h"

#include <algorithm>

namespace app {

QRectF window_bounds(const std::optional<platform::WindowSize>& requested,
                     const std::optional<Display>& display) {
    double width = requested ? requested->width : kDefaultWindowWidth;
    double height = requested ? requested->height : kDefaultWindowHeight;
    width = std::max(width, kMinimumWindowWidth);
    height = std::max(height, kMinimumWindowHeight);
    if (!display) return {0.0, 0.0, width, height};

    width = std::min(width, kDisplayShare * display->full.width());
    height = std::min(height, kDisplayShare * display->full.height());
    const QRectF& area = display->work_area;
    // Panels can leave less than the display's share; with this cap the margins below cannot be
    // negative, so the window starts inside the work area.
    width = std::min(width, area.width());
    height = std::min(height, area.height());
    return {area.x() + (area.width() - width) / 2.0, area.y() + (area.height() - height) / 2.0, width,
            height};
}

}  // namespace app
