#pragma once

#include <QEasingCurve>
#include <QPointF>
#include <QVariantList>

#include "base/error.h"

namespace ui_kit {

// The CSS cubic-bezier(x1, y1, x2, y2) timing function: a curve from (0, 0) to (1, 1) whose inner
// control points are given. y may overshoot; x must stay in 0..1 so the curve is a function of time.
class CubicBezier {
public:
    static base::Result<CubicBezier> create(float x1, float y1, float x2, float y2);

    // The curve's y where its x equals `progress` (clamped to 0..1).
    [[nodiscard]] double value_at(double progress) const;

    [[nodiscard]] float x1() const { return x1_; }
    [[nodiscard]] float y1() const { return y1_; }
    [[nodiscard]] float x2() const { return x2_; }
    [[nodiscard]] float y2() const { return y2_; }

    // The same curve for Qt animations: QML's `easing.bezierCurve` list and a QEasingCurve.
    [[nodiscard]] QVariantList qml_bezier_curve() const;
    [[nodiscard]] QEasingCurve easing_curve() const;

    friend bool operator==(const CubicBezier&, const CubicBezier&) = default;

private:
    CubicBezier(float x1, float y1, float x2, float y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    float x1_;
    float y1_;
    float x2_;
    float y2_;
};

}  // namespace ui_kit
