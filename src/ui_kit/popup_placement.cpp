/*
 * Places a popup next to a spot so that it stays within the window. Only the placement below is
 * worked out; the one after the spot swaps the axes, uses the same rules and swaps back. The
 * item's method converts the spot to scene coordinates, where the window's bounds apply, and
 * returns the result in the item's own coordinates.
 */
#include "ui_kit/popup_placement.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace ui_kit {
namespace {

QRectF transposed(const QRectF& rect) {
    return {rect.y(), rect.x(), rect.height(), rect.width()};
}

// Below, else above, else the roomier of the two, cut to it.
QRectF place_below(const QRectF& button, const QSizeF& size, const QRectF& bounds, qreal gap) {
    const qreal below = bounds.bottom() - (button.bottom() + gap);
    const qreal above = (button.top() - gap) - bounds.top();
    qreal height = size.height();
    bool under = true;
    // With 100 free below and 150 above, a height of 120 goes above uncut, while 200 fits neither
    // and is cut to 150 above.
    if (height > below) {
        if (height <= above) {
            under = false;
        } else {
            under = below >= above;
            height = std::max(0.0, under ? below : above);
        }
    }
    const qreal top = under ? button.bottom() + gap : button.top() - gap - height;

    const qreal width = std::min(size.width(), std::max(0.0, bounds.width()));
    qreal left = button.left();
    if (left + width > bounds.right()) left = button.right() - width;
    // The inner maximum keeps the upper limit from falling below the lower one, which std::clamp
    // requires. The left bound wins if both cannot be met.
    left = std::clamp(left, bounds.left(), std::max(bounds.left(), bounds.right() - width));
    return {left, top, width, height};
}

}  // namespace

QRectF place_beside(const QRectF& button, const QSizeF& size, const QRectF& bounds, qreal gap,
                    PopupSide side) {
    if (side == PopupSide::Below) return place_below(button, size, bounds, gap);
    return transposed(place_below(transposed(button), size.transposed(), transposed(bounds), gap));
}

QRectF PopupPlacement::beside(QQuickItem* item, const QRectF& spot, const QSizeF& size, qreal gap,
                              int side) const {
    const auto way = side == After ? PopupSide::After : PopupSide::Below;
    // Not shown yet: nothing bounds it, so it opens below or after the spot.
    constexpr qreal kFar = 1e9;
    const QRectF nowhere(-kFar, -kFar, 2 * kFar, 2 * kFar);
    if (item == nullptr) return place_beside(spot, size, nowhere, gap, way);
    const QQuickWindow* window = item->window();
    if (window == nullptr) return place_beside(spot, size, nowhere, gap, way);
    // Insetting by the gap keeps the popup that far from the window's edges too.
    const QRectF bounds = QRectF(0, 0, window->width(), window->height()).adjusted(gap, gap, -gap, -gap);
    return item->mapRectFromScene(place_beside(item->mapRectToScene(spot), size, bounds, gap, way));
}

}  // namespace ui_kit
