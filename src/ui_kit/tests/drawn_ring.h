#pragma once
// For QML tests: where the keyboard's ring is drawn, read on a picture of the window.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <algorithm>
#include <string>
#include <vector>

namespace ui_kit::testing {

// The box round every pixel of the ring's colour drawn outside the `controls` (whose faces may hold that
// colour too); empty where none is drawn.
inline QRect ring_drawn(const QImage& shot, QRgb ring, const std::vector<QRect>& controls) {
    QRect box;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != ring) continue;
            const QPoint at(x, y);
            if (std::ranges::any_of(controls, [&](const QRect& control) { return control.contains(at); }))
                continue;
            box |= QRect(at, QSize(1, 1));
        }
    }
    return box;
}

// One ring is drawn, at `expected` round what holds the keys (named `keys`), and wholly inside `sight`.
inline ::testing::AssertionResult one_ring_at(const QRect& drawn, const QRect& expected, const QRect& sight,
                                              const std::string& keys) {
    if (drawn != expected) {
        return ::testing::AssertionFailure()
               << "the ring is drawn at " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
               << drawn.height() << ", the keys are on " << keys << " at " << expected.x() << ","
               << expected.y() << " " << expected.width() << "x" << expected.height();
    }
    if (!sight.contains(drawn)) return ::testing::AssertionFailure() << "the ring is cut off";
    return ::testing::AssertionSuccess();
}

}  // namespace ui_kit::testing
