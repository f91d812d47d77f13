#pragma once
// For QML tests: whether a menu's entry is drawn as its current one, read on a picture of the window.
#include <QImage>
#include <QQuickItem>

#include "test_support/item_search.h"
#include "ui_kit/contrast.h"

namespace ui_kit::testing {

// The mark, a bar along the entry's left edge, stands out from the entry beside it by 3:1 where it is drawn.
inline bool mark_drawn(const QImage& shot, QQuickItem& entry) {
    QQuickItem* mark = test_support::find_item(&entry, QStringLiteral("menu-current"));
    if (mark == nullptr || !entry.isVisible()) return false;
    const QPoint middle = mark->mapToScene(QPointF(mark->width() / 2, mark->height() / 2)).toPoint();
    const QPoint beside = mark->mapToScene(QPointF(mark->width() + 2, mark->height() / 2)).toPoint();
    if (!shot.rect().contains(middle) || !shot.rect().contains(beside)) return false;
    return contrast_ratio(shot.pixelColor(middle), shot.pixelColor(beside)) >= kRingContrast;
}

}  // namespace ui_kit::testing
