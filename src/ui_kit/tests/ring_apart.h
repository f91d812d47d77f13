#pragma once
// For QML tests: whether the keyboard's ring round a focused item stands apart from a selected item's
// brand frame and from the surface around it, read on a picture of the window.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickItem>

#include "ui_kit/contrast.h"

namespace ui_kit::testing {

struct RingFigures {
    double to_selection = 0;
    double to_surface = 0;
};

// The ring's band lies 3 to 1 px outside `focused`, the selection's frame in the outer 2 px of `selected`,
// the surface beyond the ring; all three read level with the items' middle.
inline ::testing::AssertionResult ring_stands_apart(const QImage& shot, QQuickItem* focused,
                                                    QQuickItem* selected, RingFigures& figures) {
    const auto at = [&](QQuickItem* item, qreal x) {
        return shot.pixelColor(item->mapToScene(QPointF(x, item->height() / 2)).toPoint());
    };
    const QColor ring = at(focused, -2);
    const QColor frame = at(selected, 1);
    const QColor surface = at(focused, -6);
    figures = {contrast_ratio(ring, frame), contrast_ratio(ring, surface)};
    if (figures.to_selection < kRingContrast)
        return ::testing::AssertionFailure()
               << ring.name().toStdString() << " by " << frame.name().toStdString();
    if (figures.to_surface < kRingContrast)
        return ::testing::AssertionFailure()
               << ring.name().toStdString() << " on " << surface.name().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace ui_kit::testing
