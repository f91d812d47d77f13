#include "ui_kit/contrast.h"

#include <algorithm>
#include <cmath>

namespace ui_kit {
namespace {

double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

}  // namespace

double contrast_ratio(const QColor& a, const QColor& b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

QColor ring_on(const QColor& surface, const QColor& ring, const QColor& light, const QColor& dark) {
    if (contrast_ratio(ring, surface) >= kRingContrast) return ring;
    return contrast_ratio(light, surface) >= contrast_ratio(dark, surface) ? light : dark;
}

}  // namespace ui_kit
