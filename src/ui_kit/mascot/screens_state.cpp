/*
 * Draws the screens into an image and keeps the last result, so that unchanged input costs only a
 * key comparison. On a change, the channels become layers in the unit square, these are mapped
 * onto each screen's quadrilateral in pixels, and the result is painted bottom layer first. A
 * refused size is remembered like an image, as an empty optional under its key. The key, the image
 * and the draw count are the state kept between calls.
 */
#include "ui_kit/mascot/screens_state.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui_kit/color_mix.h"

namespace ui_kit::mascot {
namespace {

// Counts in steps of 1/1024, so tiny changes of a channel do not force a redraw: 0.5 becomes 512,
// and 0.0004 becomes 0.
std::int32_t quantised(float value) {
    // NaN has to leave first, since clamping would let it through and casting it to an integer is
    // undefined; infinities are caught by the clamp.
    if (std::isnan(value)) return 0;
    const double steps = std::round(static_cast<double>(value) * 1024.0);  // halves away from zero
    return static_cast<std::int32_t>(std::clamp(steps, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

// Rounded to the nearest pixel, halves toward zero.
double device(double logical, float scale) {
    const double v = logical * scale;
    const double nearest = std::round(v);
    // std::round sends halves away from zero, so they are truncated instead: 2.5 gives 2, -2.5
    // gives -2, while 2.6 still gives 3.
    return std::abs(v - std::trunc(v)) == 0.5 ? std::trunc(v) : nearest;
}

std::uint32_t extent(double from, double to) {
    const double size = std::max(to - from, 0.0);
    // Saturates, because casting a double beyond the 32-bit range is undefined; reversed edges
    // already gave 0.
    return size >= 4294967295.0 ? 4294967295U : static_cast<std::uint32_t>(size);
}

// Multiplies the colour's own alpha rather than replacing it: alpha 0.5 at opacity 0.5 ends at
// 0.25.
QColor with_opacity(QColor color, float opacity) {
    color.setAlphaF(static_cast<float>(std::clamp(opacity, 0.0F, 1.0F) * color.alphaF()));
    return color;
}

}  // namespace

// Whatever affects the drawing has to be reflected here, or an old image is returned. The bust
// enters only through `variant`, so one variant must keep to one bust geometry. The scale is kept
// unrounded.
ScreensKey ScreensKey::of(const ScreensInput& input, std::uint32_t width, std::uint32_t height, float scale) {
    const Params& c = input.channels;
    return {
        .variant = input.variant,
        .width = width,
        .height = height,
        .colors = {input.colors.lit.rgba64(), input.colors.ink.rgba64(), input.colors.shade.rgba64(),
                   input.colors.flash.rgba64()},
        .channels = {quantised(c.tampa), quantised(c.tampa_baixo), quantised(c.tampa_curva),
                     quantised(c.tampa_giro), quantised(c.pupila_x), quantised(c.pupila_y),
                     quantised(c.pupila_tam), quantised(c.fase), quantised(c.brilho), quantised(c.chuvisco),
                     quantised(c.crt), quantised(c.semente)},
        .scale = scale,
        .shape = static_cast<std::uint8_t>(c.forma),
    };
}

QColor layer_color(const ScreenLayer& layer, const ScreensColors& colors) {
    switch (layer.paint) {
        case LayerPaint::Detail:
            return colors.ink;
        case LayerPaint::Shade:
            return colors.shade;
        case LayerPaint::LidEdge:
            return mix_oklab(colors.lit, colors.ink, 0.22);
        case LayerPaint::Pupil:
            return mix_oklab(colors.lit, colors.ink, layer.parameter);
        case LayerPaint::Flash:
            return colors.flash;
        case LayerPaint::Glow:
            return mix_oklab(colors.lit, colors.ink, 0.36);
        case LayerPaint::Static:
            // Stretches the range 0.03 to 0.96 onto 0 to 1, so 0.495 lands at 0.5; values outside
            // it are clamped.
            return mix_oklab(colors.flash, colors.shade,
                             std::clamp((layer.parameter - 0.03) / 0.93, 0.0, 1.0));
    }
    return colors.ink;
}

std::vector<MappedLayer> map_layers(const std::vector<ScreenLayer>& layers, const Bust& bust,
                                    const ScreensColors& colors, double sx, double sy) {
    std::vector<MappedLayer> mapped;
    mapped.reserve(layers.size() * 2);
    // Finishes one screen before starting the next, which keeps the bottom-first order within
    // each.
    for (const Quad& q : bust.telas) {
        for (const ScreenLayer& layer : layers) {
            if (std::isnan(layer.parameter)) continue;  // its colour would not be a number
            MappedLayer out{.contours = {}, .color = with_opacity(layer_color(layer, colors), layer.opacity)};
            out.contours.reserve(layer.contours.size());
            for (const auto& contour : layer.contours) {
                std::vector<QPointF> points;
                points.reserve(contour.size());
                for (const auto& p : contour) {
                    const double u = p.x;
                    const double v = p.y;
                    // Bilinear blend of the corners: q[0] belongs to (0, 0), q[1] to (1, 0), q[2]
                    // to (1, 1) and q[3] to (0, 1). At the centre, u = v = 0.5, each corner weighs
                    // 0.25.
                    const double x = (1 - u) * (1 - v) * q[0].x + u * (1 - v) * q[1].x + u * v * q[2].x +
                                     (1 - u) * v * q[3].x;
                    const double y = (1 - u) * (1 - v) * q[0].y + u * (1 - v) * q[1].y + u * v * q[2].y +
                                     (1 - u) * v * q[3].y;
                    points.emplace_back(x * sx, y * sy);
                }
                out.contours.push_back(std::move(points));
            }
            mapped.push_back(std::move(out));
        }
    }
    return mapped;
}

std::optional<QImage> rasterize_layers(std::uint32_t width, std::uint32_t height,
                                       const std::vector<MappedLayer>& layers) {
    // Must come before the casts to int below; zero sides are refused as well.
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return std::nullopt;
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A layer's contours form one path filled once, so a translucent layer does not darken where
    // its pieces overlap.
    for (const MappedLayer& layer : layers) {
        QPainterPath path;
        // Qt's default odd-even rule would leave holes where two contours overlap.
        path.setFillRule(Qt::WindingFill);
        for (const auto& contour : layer.contours) {
            const bool finite = std::ranges::all_of(
                contour, [](const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); });
            // Drops only the broken contour and keeps the rest of the layer; the emptiness test
            // guards front().
            if (!finite || contour.empty()) continue;
            path.moveTo(contour.front());
            for (std::size_t i = 1; i < contour.size(); ++i) path.lineTo(contour[i]);
            path.closeSubpath();
        }
        if (path.isEmpty()) continue;
        painter.fillPath(path, layer.color);
    }
    // The painter would otherwise still be active on the image while it is moved into the result.
    painter.end();
    return image;
}

// The reference points at the stored image, so a later call that redraws changes what it shows.
const std::optional<QImage>& ScreensState::image_for(const ScreensInput& input, const QRectF& bounds,
                                                     float scale) {
    const double x0 = device(bounds.left(), scale);
    const double y0 = device(bounds.top(), scale);
    // Edges are rounded, not the size: at scale 1, edges 0.4 and 10.6 become 0 and 11, giving 11
    // pixels for a width of 10.2. The position itself is not in the key.
    const std::uint32_t width = extent(x0, device(bounds.right(), scale));
    const std::uint32_t height = extent(y0, device(bounds.bottom(), scale));
    const ScreensKey key = ScreensKey::of(input, width, height, scale);
    if (key_ == key) return image_;

    // A bust without width gets factor 0 instead of a division by zero.
    const double sx = input.bust.largura > 0 ? width / double(input.bust.largura) : 0.0;
    const double sy = input.bust.altura > 0 ? height / double(input.bust.altura) : 0.0;
    const auto layers = build_screen_layers(input.channels);
    image_ = rasterize_layers(width, height, map_layers(layers, input.bust, input.colors, sx, sy));
    // Set only after the image is stored, so if drawing throws, the old key still belongs to the
    // old image.
    key_ = key;
    ++draws_;
    return image_;
}

}  // namespace ui_kit::mascot
