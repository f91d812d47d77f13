/*
 * Builds the vector layers of one mascot screen from its channels. Shapes are laid out in a space
 * 23 wide and 40 high, with y growing downward, then add_layer() clips them to the screen's
 * rounded outline and scales them to the unit square. build_screen_layers() places the pupil and
 * picks what to add by the progress of the power-off effect, then adds the lids and the noise in
 * that order.
 */
#include "ui_kit/mascot/screen_layers.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace ui_kit::mascot {
namespace {

using screens::Contour;
using screens::Contours;
using screens::Point;

constexpr float kWidth = 23;
constexpr float kHeight = 40;
constexpr float kEdgeHalf = 0.35F;
constexpr std::size_t kNoiseBuckets = 6;

const Contour& outline() {
    // The first four arguments are the centres of the corner arcs, so a radius of 7 takes the
    // shape out to 0 to 23 by 0 to 40.
    static const Contour shape = screens::rounded_rect(7, 7, 16, 33, 7);
    return shape;
}

// Clipped to the screen and divided into the unit square; nothing when nothing is left or the opacity
// is not above 0.
void add_layer(std::vector<ScreenLayer>& layers, const Contours& contours, LayerPaint paint, float parameter,
               float opacity) {
    // Written as a negation so that a NaN opacity is turned away too.
    if (!(opacity > 0)) return;
    ScreenLayer layer{
        .contours = {}, .paint = paint, .parameter = parameter, .opacity = std::min(opacity, 1.0F)};
    for (const Contour& contour : contours) {
        Contour clipped = screens::clip_to_outline(contour, outline());
        // Fewer than three points enclose no area.
        if (clipped.size() < 3) continue;
        for (Point& p : clipped) p = {p.x / kWidth, p.y / kHeight};
        layer.contours.push_back(std::move(clipped));
    }
    if (!layer.contours.empty()) layers.push_back(std::move(layer));
}

// max(low, min(high, value)), where a NaN inner value gives the bound.
float keep_inside(float value, float low, float high) {
    // Unlike std::clamp, this allows low above high, and low then wins: a half width of 11 gives
    // bounds of 12.5 and 10.5, and the result is 12.5.
    const float upper = std::isnan(value) ? high : std::min(high, value);
    return std::isnan(upper) ? low : std::max(low, upper);
}

std::uint32_t noise_seed(float semente) {
    const float t = semente * 7919.0F + 13.0F;
    // Out-of-range values are handled first because converting them to an integer is undefined. A
    // seed of 1 gives 7932.
    if (std::isnan(t) || t < 0) return 0;
    if (t >= 4294967296.0F) return 4294967295U;
    return static_cast<std::uint32_t>(t);
}

void add_shape(std::vector<ScreenLayer>& layers, const Params& c, float cx, float cy, float squeeze,
               float b) {
    const auto shape = screens::shape_contours(c.forma, c.fase);
    const float p = c.pupila_tam;
    const auto place = [&](Contours contours) {
        for (Contour& contour : contours) {
            // The shape is scaled about its origin and moved to the pupil's place, then its height
            // is squeezed towards row 20, the screen's middle: with a squeeze of 0.515, y = 30
            // becomes 25.15.
            for (Point& pt : contour) pt = {pt.x * p + cx, ((pt.y * p + cy) - 20) * squeeze + 20};
        }
        return contours;
    };
    add_layer(layers, place(shape.main), LayerPaint::Pupil, b, 1);
    add_layer(layers, place(shape.detail), LayerPaint::Detail, 0, 1);
    if (c.crt > 0) {
        // A thin bright line across the middle grows stronger as the picture collapses: its
        // opacity is 0.7 at crt = 0.25 and full from about 0.36.
        add_layer(layers, {screens::rounded_rect(1.6F, 20, 21.4F, 20, 0.6F)}, LayerPaint::Flash, 0,
                  std::min(2 * c.crt * 1.4F, 1.0F));
    }
}

void add_power_off(std::vector<ScreenLayer>& layers, const Params& c) {
    if (c.crt < 0.85F) {
        // From 0.5 to 0.85 the line shrinks about x = 11.5, from a length of 21 to 1.6.
        const float q = (c.crt - 0.5F) / 0.35F;
        const float length = (1 - q) * 21 + 1.6F * q;
        const float left = 11.5F - length / 2;
        const float r = std::max(std::min(length / 2, 0.7F), 0.0F);
        Contour line =
            r > 0 ? screens::rounded_rect(left + r, 19.3F + r, left + length - r, 20.7F - r, r)
                  : Contour{{left, 19.3F}, {left + length, 19.3F}, {left + length, 20.7F}, {left, 20.7F}};
        add_layer(layers, {std::move(line)}, LayerPaint::Flash, 0, 1);
    } else if (c.crt < 1) {
        // The last stretch leaves a dot whose radius goes from 1 to 0.5 while it fades out.
        const float q = (c.crt - 0.85F) / 0.15F;
        add_layer(layers, {screens::circle_points({11.5F, 20}, 1 - q / 2)}, LayerPaint::Flash, 0, 1 - q);
    }
}

void add_lids(std::vector<ScreenLayer>& layers, const Params& c, float cx) {
    Contours lids;
    Contours edges;
    if (c.tampa > 0) {
        const float yu = kHeight * c.tampa;
        // The lid reaches well past the screen on three sides, so a tilted one leaves no gap at
        // the rim; clipping trims the rest. A closure of 0.5 puts its edge at y = 20.
        Contour lid{{-12, -12}, {35, -12}, {35, yu}, {-12, yu}};
        Contour edge{
            {-12, yu - kEdgeHalf}, {35, yu - kEdgeHalf}, {35, yu + kEdgeHalf}, {-12, yu + kEdgeHalf}};
        // Lid and edge turn about the same point, which keeps the strip on the lid's border.
        lids.push_back(screens::rotate_points(std::move(lid), {cx, yu}, c.tampa_giro));
        edges.push_back(screens::rotate_points(std::move(edge), {cx, yu}, c.tampa_giro));
    }
    if (c.tampa_baixo > 0) {
        // The lower lid is measured from the bottom: a closure of 0.25 puts its edge at y = 30.
        const float yl = kHeight * (1 - c.tampa_baixo);
        const float k = 7 * c.tampa_curva;
        std::vector<Point> line{{-12, yl}};
        if (k > 0) {
            for (int i = 0; i <= 24; ++i) {
                // Half a turn in 24 steps draws an arch 17 wide around the pupil's x, highest by k
                // in its middle. Without a curve the edge stays straight.
                const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 24;
                line.push_back({cx - 8.5F * std::cos(a), yl - k * std::sin(a)});
            }
        }
        line.push_back({35, yl});
        Contour lid = line;
        lid.push_back({35, 52});
        lid.push_back({-12, 52});
        Contour edge;
        // The strip runs along the line shifted up, then back along it shifted down, which closes
        // it into one contour.
        for (const Point& p : line) edge.push_back({p.x, p.y - kEdgeHalf});
        for (auto it = line.rbegin(); it != line.rend(); ++it) edge.push_back({it->x, it->y + kEdgeHalf});
        lids.push_back(screens::rotate_points(std::move(lid), {cx, yl}, c.tampa_giro));
        edges.push_back(screens::rotate_points(std::move(edge), {cx, yl}, c.tampa_giro));
    }
    add_layer(layers, lids, LayerPaint::Shade, 0, 1);
    add_layer(layers, edges, LayerPaint::LidEdge, 0, 1);
}

void add_noise(std::vector<ScreenLayer>& layers, const Params& c) {
    const auto greys = noise_greys(c.semente);
    std::array<Contours, kNoiseBuckets> buckets;
    for (std::size_t cell = 0; cell < greys.size(); ++cell) {
        // Greys from 40 to 240 fall into six equal bands: 140 goes to band 3, and 240, which would
        // give 6, is held at 5. Grouping the cells this way needs at most six layers instead of
        // one per cell.
        const auto bucket =
            std::min<std::size_t>(static_cast<std::size_t>((greys[cell] - 40) / 200.0 * 6), 5);
        const auto x = static_cast<float>(cell % 23);
        const auto y = static_cast<float>(cell / 23);
        buckets[bucket].push_back({{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}});
    }
    for (std::size_t i = 0; i < kNoiseBuckets; ++i) {
        if (buckets[i].empty()) continue;
        // Each band is painted at its middle grey; the first is about 56.7 of 255, or 0.22.
        const float level = static_cast<float>(((static_cast<double>(i) + 0.5) * 200 / 6 + 40) / 255);
        add_layer(layers, buckets[i], LayerPaint::Static, level, c.chuvisco);
    }
}

}  // namespace

// The same seed gives the same pattern, one grey per cell, row by row with 23 to a row.
std::vector<std::uint8_t> noise_greys(float semente) {
    std::uint32_t t = noise_seed(semente);
    std::vector<std::uint8_t> greys;
    greys.reserve(23 * 40);
    for (int cell = 0; cell < 23 * 40; ++cell) {
        // mulberry32, in wrapping 32-bit arithmetic
        t += 0x6D2B79F5U;
        std::uint32_t z = (t ^ (t >> 15)) * (t | 1U);
        z ^= z + (z ^ (z >> 7)) * (z | 61U);
        const double r = static_cast<double>(z ^ (z >> 14)) / 4294967296.0;
        greys.push_back(static_cast<std::uint8_t>(std::round(40.0 + 200.0 * r)));
    }
    return greys;
}

std::vector<ScreenLayer> build_screen_layers(const Params& c) {
    std::vector<ScreenLayer> layers;
    const auto half = screens::half_size(c.forma);
    const float hw = c.pupila_tam * half.width;
    const float hh = c.pupila_tam * half.height;
    // The bounds keep the scaled shape 1.5 away from the edges: with a half width of 4, x stays
    // between 5.5 and 17.5, so an offset of 6 stops at 17.5 rather than 20.5.
    const float cx = keep_inside(c.pupila_x + 14.5F, hw + 1.5F, 21.5F - hw);
    const float cy = keep_inside(c.pupila_y + 13.5F, hh + 1.5F, 38.5F - hh);
    const float b = std::clamp(c.brilho, 0.0F, 1.0F);

    if (c.crt >= 0.5F) add_layer(layers, {outline()}, LayerPaint::Shade, 0, 1);
    // The power-off effect has phases: up to 0 the normal picture with its glow, below 0.5 a
    // picture squeezed flat, below 1 a shrinking line and dot, and from 1 on no shape at all.
    if (c.crt <= 0) {
        if (b > 0) {
            // The discs overlap, so the centre is covered by five and the outermost ring by one,
            // which makes the glow fade outward.
            for (const float r : {3.0F, 6.0F, 9.0F, 12.0F, 15.0F}) {
                add_layer(layers, {screens::circle_points({cx, cy}, r)}, LayerPaint::Glow, 0,
                          0.3025F * b / 5);
            }
        }
        add_shape(layers, c, cx, cy, 1, b);
    } else if (c.crt < 0.5F) {
        // The height factor falls from 1 to 0.03 as crt nears 0.5.
        add_shape(layers, c, cx, cy, std::max(2 * c.crt * -0.97F + 1, 0.03F), b);
    } else if (c.crt < 1) {
        add_power_off(layers, c);
    }
    add_lids(layers, c, cx);
    if (c.chuvisco > 0) add_noise(layers, c);
    return layers;
}

}  // namespace ui_kit::mascot
