#include "platform/tray/menu_place.h"

#include <algorithm>

namespace platform::tray {
namespace {

// One axis: just after the pointer, else ending just before it, else held inside [low, high].
int beside(int pointer, int extent, int low, int high) {
    if (pointer + 1 + extent <= high + 1) return pointer + 1;
    if (pointer - extent >= low) return pointer - extent;
    return std::max(low, high + 1 - extent);
}

}  // namespace

QPoint menu_place(QPoint pointer, QSize size, const QRect& screen) {
    return {beside(pointer.x(), size.width(), screen.left(), screen.right()),
            beside(pointer.y(), size.height(), screen.top(), screen.bottom())};
}

}  // namespace platform::tray
