#include "ui_kit/contrast.h"

#include <algorithm>
#include <cmath>

#include "ui_kit/color_mix.h"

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

QColor ring_apart(const QColor& surface, const QColor& selection, const QColor& ring, const QColor& light,
                  const QColor& dark) {
    const QColor plain = ring_on(surface, ring, light, dark);
    if (contrast_ratio(plain, selection) >= kRingContrast) return plain;
    // Both ends stand out from one of the two at most: the best lies between, where the worse of the two
    // ratios is highest. A grid of mixes is plenty for a colour a person looks at.
    constexpr int kSteps = 64;
    QColor best = plain;
    double best_worse = 0.0;
    for (int step = 0; step <= kSteps; ++step) {
        const QColor mixed = mix_oklab(light, dark, static_cast<double>(step) / kSteps);
        const double worse = std::min(contrast_ratio(mixed, surface), contrast_ratio(mixed, selection));
        if (worse > best_worse) {
            best_worse = worse;
            best = mixed;
        }
    }
    return best;
}

}  // namespace ui_kit
