#include "ui_kit/cubic_bezier.h"

#include <algorithm>
#include <cmath>

namespace ui_kit {
namespace {

// One coordinate of the curve with end points 0 and 1 at parameter s.
double bezier(double s, double p1, double p2) {
    const double u = 1.0 - s;
    return 3.0 * u * u * s * p1 + 3.0 * u * s * s * p2 + s * s * s;
}

double bezier_slope(double s, double p1, double p2) {
    const double u = 1.0 - s;
    return 3.0 * u * u * p1 + 6.0 * u * s * (p2 - p1) + 3.0 * s * s * (1.0 - p2);
}

}  // namespace

base::Result<CubicBezier> CubicBezier::create(float x1, float y1, float x2, float y2) {
    const bool finite = std::isfinite(x1) && std::isfinite(y1) && std::isfinite(x2) && std::isfinite(y2);
    if (!finite || x1 < 0.0F || x1 > 1.0F || x2 < 0.0F || x2 > 1.0F) {
        return std::unexpected(
            base::Error("cubic Bézier control points must be finite and x must be within 0..=1"));
    }
    return CubicBezier(x1, y1, x2, y2);
}

double CubicBezier::value_at(double progress) const {
    const double t = std::clamp(progress, 0.0, 1.0);
    // x(s) rises monotonically on 0..1 when both x control points lie in 0..1: Newton steps from s = t,
    // and bisection wherever the slope is too flat for them.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1_, x2_) - t;
        if (std::abs(error) < 1e-9) return bezier(s, y1_, y2_);
        const double slope = bezier_slope(s, x1_, x2_);
        if (std::abs(slope) < 1e-6) break;
        s -= error / slope;
        if (s < 0.0 || s > 1.0) break;
    }
    double low = 0.0;
    double high = 1.0;
    s = t;
    for (int i = 0; i < 60; ++i) {
        const double x = bezier(s, x1_, x2_);
        if (std::abs(x - t) < 1e-9) break;
        (x < t ? low : high) = s;
        s = (low + high) / 2.0;
    }
    return bezier(s, y1_, y2_);
}

QVariantList CubicBezier::qml_bezier_curve() const {
    return {double(x1_), double(y1_), double(x2_), double(y2_), 1.0, 1.0};
}

QEasingCurve CubicBezier::easing_curve() const {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(x1_, y1_), QPointF(x2_, y2_), QPointF(1.0, 1.0));
    return curve;
}

}  // namespace ui_kit
