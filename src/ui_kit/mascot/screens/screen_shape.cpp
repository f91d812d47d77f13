/*
 * Supplies the symbols a screen can show, as contours around the origin, together with their names
 * and stored sizes. Names and sizes come from one table indexed by the enum's value, while the
 * drawings come from a switch that strokes or fills constant path texts and adds rounded
 * rectangles and discs. Contours are built anew on each call and nothing is cached. A new shape
 * therefore needs its enumerator, its table row at the same position, the count and a case in the
 * switch.
 */
#include "ui_kit/mascot/screens/screen_shape.h"

#include <cmath>

namespace ui_kit::mascot::screens {
namespace {

struct ShapeRow {
    std::string_view name;
    HalfSize half;
};

// Rows must stand in the enumerators' order, since lookups cast the enum to an index and back. Too
// many rows do not compile, but a missing one would leave an empty name at the end.
constexpr std::array<ShapeRow, kShapeCount> kShapes{{
    {"quadrada", {5.5F, 5.5F}},
    {"ponto", {2.6F, 2.6F}},
    {"linha", {6.5F, 1.6F}},
    {"arco", {6.2F, 4.4F}},
    {"coracao", {7.6F, 7.0F}},
    {"brilho", {8.0F, 8.0F}},
    {"interrogacao", {5.0F, 9.0F}},
    {"exclamacao", {2.2F, 9.0F}},
    {"1", {4.0F, 9.0F}},
    {"2", {5.0F, 9.0F}},
    {"3", {5.0F, 9.0F}},
    {"carregando", {7.6F, 7.6F}},
    {"seta", {6.6F, 6.6F}},
    {"floco", {7.4F, 7.4F}},
    {"arvore", {7.0F, 8.6F}},
    {"presente", {7.0F, 8.0F}},
    {"espelho", {6.6F, 6.6F}},
}};

constexpr std::string_view kArc = "M-5.6 3.4 C-4.2 -4.6 4.2 -4.6 5.6 3.4";
constexpr std::string_view kHeart =
    "M0 6.6 C-1.2 5.6 -7.6 1.8 -7.6 -2.4 C-7.6 -5.4 -5.4 -7 -3.5 -7 C-1.9 -7 -0.6 -6.1 0 -4.8 C0.6 -6.1 1.9 "
    "-7 "
    "3.5 -7 C5.4 -7 7.6 -5.4 7.6 -2.4 C7.6 1.8 1.2 5.6 0 6.6 Z";
constexpr std::string_view kSparkle =
    "M0 -8 C0.9 -2.6 2.6 -0.9 8 0 C2.6 0.9 0.9 2.6 0 8 C-0.9 2.6 -2.6 0.9 -8 0 C-2.6 -0.9 -0.9 -2.6 0 -8 Z";
constexpr std::string_view kQuestion = "M-4.2 -4.4 C-4.2 -9 4.6 -9 4.6 -4.4 C4.6 -1.2 0.2 -0.6 0.2 2.6";
constexpr std::string_view kOne = "M-3.2 -4.8 L0.8 -8.2 V8.2";
constexpr std::string_view kTwo = "M-4.6 -4.2 C-4.6 -9 4.6 -9 4.6 -4.2 C4.6 -0.4 -4.6 3.4 -4.6 8.2 H4.8";
constexpr std::string_view kThree =
    "M-4.6 -5.6 C-3 -8.8 4.6 -9 4.6 -4.4 C4.6 -1.3 1.8 -0.4 -0.6 -0.2 C2.2 -0.2 4.9 1 4.9 4 C4.9 9 -3.2 9 "
    "-4.8 5.8";
// Two polylines: the shaft, then the head with its tip at (5.4, 0).
constexpr std::string_view kArrow = "M-6 0 H5 M0.6 -4.6 L5.4 0 L0.6 4.6";
constexpr std::string_view kTree =
    "M0 -8.6 L3.6 -3.6 H1.8 L5.4 1.2 H3.2 L7 6 H-7 L-3.2 1.2 H-5.4 L-1.8 -3.6 H-3.6 Z";
constexpr std::string_view kBow =
    "M0 -5.2 C-1.4 -9.2 -6 -8.8 -4.4 -6.4 C-3.6 -5.2 -1.6 -5.2 0 -5.2 C1.6 -5.2 3.6 -5.2 4.4 -6.4 C6 -8.8 "
    "1.4 -9.2 0 "
    "-5.2";

// Shared by the question mark, the digits, the loading arc and the arrow; the plain arc, the bow
// and the snowflake pass widths of their own.
constexpr float kStroke = 3.2F;

Contours stroked(std::string_view path, float width) {
    return stroke_polylines(parse_path_data(path), width);
}

// A filled path: each polyline is one contour.
Contours filled(std::string_view path) {
    Contours out;
    // Polyline and Contour are the same type, so the points can be moved over; filling closes the
    // open end.
    for (Polyline& line : parse_path_data(path)) out.push_back(std::move(line));
    return out;
}

// Turns about the origin, which is the shape's centre, so a turned symbol stays in place.
Contours turned(Contours contours, float degrees) {
    for (Contour& contour : contours) contour = rotate_points(std::move(contour), {}, degrees);
    return contours;
}

// The corners run clockwise on screen when x0 < x1 and y0 < y1, the same way round as the discs.
Contour box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Six arms 60 degrees apart, each a spoke of length 7 with two twigs from radius 4.1 to radius 6,
// set 0.42 radians to either side. The 18 lines give 36 discs and 18 quadrilaterals, and the hub
// makes 55 contours.
Contours snowflake(float fase) {
    std::vector<Polyline> spokes;
    // The minus sign makes angles grow anticlockwise on screen, against the rest of the geometry;
    // 60 degrees points up and to the right.
    const auto d = [](float a) { return Point{std::cos(a), -std::sin(a)}; };
    const auto scaled = [](Point p, float k) { return Point{p.x * k, p.y * k}; };
    for (int k = 0; k < 6; ++k) {
        const float a = static_cast<float>(k * 60) * kDegree;
        spokes.push_back({{0, 0}, scaled(d(a), 7)});
        spokes.push_back({scaled(d(a), 4.1F), scaled(d(a + 0.42F), 6)});
        spokes.push_back({scaled(d(a), 4.1F), scaled(d(a - 0.42F), 6)});
    }
    Contours out = stroke_polylines(spokes, 1.5F);
    out.push_back(circle_points({0, 0}, 1.7F));
    return turned(std::move(out), fase);
}

}  // namespace

std::string_view shape_name(ScreenShape shape) {
    // `at` throws std::out_of_range for a value beyond the table instead of reading past it.
    return kShapes.at(static_cast<std::size_t>(shape)).name;
}

// The match is exact and case-sensitive, and the row's index becomes the enum value.
std::optional<ScreenShape> shape_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kShapes.size(); ++i) {
        if (kShapes[i].name == name) return static_cast<ScreenShape>(i);
    }
    return std::nullopt;
}

HalfSize half_size(ScreenShape shape) {
    return kShapes.at(static_cast<std::size_t>(shape)).half;
}

ShapeContours shape_contours(ScreenShape shape, float fase) {
    switch (shape) {
        case ScreenShape::Quadrada:
        case ScreenShape::Espelho:
            // Centres at 2.5 plus radius 3 reach 5.5, the half size stored for the square. The
            // second name shares the drawing but has a larger stored size, 6.6.
            return {{rounded_rect(-2.5F, -2.5F, 2.5F, 2.5F, 3)}, {}};
        case ScreenShape::Ponto:
            return {{rounded_rect(-1, -1, 1, 1, 1.6F)}, {}};
        case ScreenShape::Linha:
            // With y0 equal to y1 the rectangle collapses to a capsule: 4.9 + 1.6 = 6.5 to each
            // side and 1.6 up and down.
            return {{rounded_rect(-4.9F, 0, 4.9F, 0, 1.6F)}, {}};
        case ScreenShape::Arco:
            return {stroked(kArc, 3.4F), {}};
        case ScreenShape::Coracao:
            return {filled(kHeart), {}};
        case ScreenShape::Brilho:
            return {filled(kSparkle), {}};
        case ScreenShape::Interrogacao: {
            Contours main = stroked(kQuestion, kStroke);
            // The hook's stroke ends at y = 2.6 + 1.6 = 4.2 and the dot begins at 7.3 - 1.95 =
            // 5.35, which leaves a gap between them.
            main.push_back(circle_points({0.2F, 7.3F}, 1.95F));
            return {std::move(main), {}};
        }
        case ScreenShape::Exclamacao:
            return {{rounded_rect(0, -7.1F, 0, 0.9F, 1.7F), circle_points({0, 6.9F}, 2)}, {}};
        case ScreenShape::Um:
            return {stroked(kOne, kStroke), {}};
        case ScreenShape::Dois:
            return {stroked(kTwo, kStroke), {}};
        case ScreenShape::Tres:
            return {stroked(kThree, kStroke), {}};
        case ScreenShape::Carregando:
            // Subtracting 90 puts the start at the top for fase 0. The arc then runs 2.5 radians,
            // about 143 degrees, clockwise, and its outer edge lies at 6 + 1.6 = 7.6.
            return {stroke_polylines({arc_points((fase - 90) * kDegree, 2.5F, 36, 6)}, kStroke), {}};
        case ScreenShape::Seta:
            return {turned(stroked(kArrow, kStroke), fase), {}};
        case ScreenShape::Floco:
            return {snowflake(fase), {}};
        case ScreenShape::Arvore: {
            Contours main = filled(kTree);
            // The trunk reaches from y = 6.6 - 0.6 = 6 to 8.6, so it begins right at the tree's
            // lower edge.
            main.push_back(rounded_rect(-0.9F, 6.6F, 0.9F, 8.0F, 0.6F));
            return {std::move(main),
                    {circle_points({-2.2F, 3.4F}, 0.85F), circle_points({2.4F, -0.6F}, 0.75F),
                     circle_points({-0.6F, -4.4F}, 0.6F)}};
        }
        case ScreenShape::Presente: {
            // The body spans y from -2 to 7.6 and the lid from -4.8 to -1.4, so they overlap. The
            // detail's upright band covers that whole height, and its level band lies across the
            // overlap.
            Contours main{rounded_rect(-4.6F, -0.6F, 4.6F, 6.2F, 1.4F),
                          rounded_rect(-6, -3.8F, 6, -2.4F, 1.0F)};
            for (Contour& bow : stroked(kBow, 1.4F)) main.push_back(std::move(bow));
            return {std::move(main), {box(-0.7F, -4.8F, 0.7F, 7.6F), box(-7, -1.75F, 7, -1.05F)}};
        }
    }
    // Reached only by a value that is no enumerator; the result is then empty.
    return {};
}

}  // namespace ui_kit::mascot::screens
