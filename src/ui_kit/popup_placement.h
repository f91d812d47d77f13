#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QRectF>
#include <QSizeF>

#include <cstdint>

class QQuickItem;

namespace ui_kit {

// Which way a popup opens from what opened it: below it (above where it does not fit there), or after it
// on its line (before it where it does not fit there).
enum class PopupSide : std::uint8_t { Below, After };

// Where a popup of `size` opens by `button` inside `bounds` (all three in one coordinate space), `gap` away
// from the button: below it where it fits, else above it where it fits there, else on the side with more
// room, cut to that room; so never over the button, and a press on the button lands on the button. Across,
// it starts where the button starts, or ends where the button ends where only that keeps it inside, and is
// then moved inside the bounds (cut to them when wider). `After` is the same turned a quarter: right of the
// button, else left of it.
QRectF place_beside(const QRectF& button, const QSizeF& size, const QRectF& bounds, qreal gap,
                    PopupSide side);

// place_beside for QML, in the coordinates of the item a popup is the child of, inside that item's window.
class PopupPlacement final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    enum Side { Below = static_cast<int>(PopupSide::Below), After = static_cast<int>(PopupSide::After) };
    Q_ENUM(Side)

    using QObject::QObject;

    // Where a popup of `size` that is a child of `item` opens beside `spot`, a rectangle of `item` (all of
    // it for a button, a point for where a pointer pressed): `gap` from the spot and from the window's edges.
    Q_INVOKABLE QRectF beside(QQuickItem* item, const QRectF& spot, const QSizeF& size, qreal gap,
                              int side) const;
};

}  // namespace ui_kit
