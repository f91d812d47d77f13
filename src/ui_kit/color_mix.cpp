/*
 * Blends two colours in Oklab. mix_oklab takes each colour from gamma-coded sRGB through linear
 * light to Oklab, averages the parts weighted by alpha, and color_of takes the result back the
 * same way.
 */
#include "ui_kit/color_mix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ui_kit {
namespace {

using Triple = std::array<double, 3>;

// Undoes the sRGB transfer curve for one channel in 0 to 1; the straight piece near black avoids
// the power curve there. to_gamma is its inverse.
double to_linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double to_gamma(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Alpha plays no part here; the caller weighs it in.
Triple oklab_of(const QColor& color) {
    const double r = to_linear(color.redF());
    const double g = to_linear(color.greenF());
    const double b = to_linear(color.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

QColor color_of(const Triple& lab, double alpha) {
    // Cubing undoes the cube roots taken in oklab_of.
    const double l = std::pow(lab[0] + 0.3963377774 * lab[1] + 0.2158037573 * lab[2], 3);
    const double m = std::pow(lab[0] - 0.1055613458 * lab[1] - 0.0638541728 * lab[2], 3);
    const double s = std::pow(lab[0] - 0.0894841775 * lab[1] - 1.2914855480 * lab[2], 3);
    // A mix can fall outside sRGB, so each channel is clamped. Negative linear values take the
    // straight piece of to_gamma, so the fractional power never gets them.
    const auto channel = [](double linear) { return std::clamp(to_gamma(linear), 0.0, 1.0); };
    return QColor::fromRgbF(
        static_cast<float>(channel(4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s)),
        static_cast<float>(channel(-1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s)),
        static_cast<float>(channel(-0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s)),
        static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
}

}  // namespace

QColor mix_oklab(const QColor& first, const QColor& second, double weight) {
    const double w = std::clamp(weight, 0.0, 1.0);
    const double first_alpha = first.alphaF();
    const double second_alpha = second.alphaF();
    const double alpha = w * first_alpha + (1 - w) * second_alpha;
    const Triple a = oklab_of(first);
    const Triple b = oklab_of(second);
    Triple mixed{};
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        // Weighting by alpha keeps a transparent colour from tinting the mix: half opaque red and
        // half fully transparent gives red at alpha 0.5.
        const double premultiplied = w * a[i] * first_alpha + (1 - w) * b[i] * second_alpha;
        // Two fully transparent inputs, or a weight that picks only a transparent one, would
        // divide by zero.
        mixed[i] = alpha > 0 ? premultiplied / alpha : 0.0;
    }
    return color_of(mixed, alpha);
}

}  // namespace ui_kit
