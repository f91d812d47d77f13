#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace platform::tray {

// Where a menu of `size` opened by a press at `pointer` puts its top left corner on `screen`: beside the
// pointer, never under it, so a second press there lands on no item. Right of and below the pointer where
// the menu fits, else left of or above it; pressed to the screen's edge only where it fits on neither side.
QPoint menu_place(QPoint pointer, QSize size, const QRect& screen);

}  // namespace platform::tray
