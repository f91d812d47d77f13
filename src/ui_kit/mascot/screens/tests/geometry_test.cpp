/*
 * Checks the path reader, the stroker, the primitives, the symbols and the clipper against
 * coordinates worked out by hand. Numbers that are merely copied from the text are compared
 * exactly, while results of trigonometry or division go through a tolerance. Several tests index
 * into stroked output and so depend on its order: for each polyline first its discs, then its
 * quadrilaterals. Where a disc's centre is needed, it is recovered by averaging the disc's 24
 * points.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ui_kit/mascot/screens/geometry.h"
#include "ui_kit/mascot/screens/screen_shape.h"

namespace ui_kit::mascot::screens {
namespace {

// `what` labels both coordinates, so a failure inside a loop can be told apart.
void expect_near(Point actual, Point expected, const std::string& what, float tolerance = 1e-4F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

TEST(PathDataTest, PathsReadIntoTheirPolylines) {
    // V changes only y, so the last point keeps x = 0.8 from the L before it.
    const auto one = parse_path_data("M-3.2 -4.8 L0.8 -8.2 V8.2");
    EXPECT_EQ(one, (std::vector<Polyline>{{{-3.2F, -4.8F}, {0.8F, -8.2F}, {0.8F, 8.2F}}}));

    // The second M ends the shaft and opens the head, so the two are not joined by a line.
    const auto arrow = parse_path_data("M-6 0 H5 M0.6 -4.6 L5.4 0 L0.6 4.6");
    EXPECT_EQ(arrow, (std::vector<Polyline>{{{-6, 0}, {5, 0}}, {{0.6F, -4.6F}, {5.4F, 0}, {0.6F, 4.6F}}}));

    const auto heart = shape_contours(ScreenShape::Coracao, 0).main;
    ASSERT_EQ(heart.size(), 1u) << "emitted by its Z, filled as one contour";
    EXPECT_EQ(heart[0].size(), 1u + 6 * 12);
    EXPECT_EQ(heart[0].front(), (Point{0, 6.6F}));
    EXPECT_EQ(heart[0].back(), (Point{0, 6.6F})) << "each curve ends on its own end point";
    // Index 0 is the M point, so index 12 is the twelfth and last sample of the first curve.
    expect_near(heart[0][12], {-7.6F, -2.4F}, "end of the first curve");
}

TEST(PathDataTest, EdgesOfTheGrammar) {
    // Each case pins one rule of the reader; changing how tokens are split or when a polyline is
    // emitted should show up here.
    const struct {
        std::string text;
        std::vector<Polyline> expected;
    } cases[] = {
        {"M1 2", {}},
        {"M1 2 Z", {{{1, 2}}}},
        {"M1 2 Z 5 5 L3 4 5 6", {{{1, 2}}, {{3, 4}, {5, 6}}}},    // numbers after Z ignored
        {"M-4.6-4.2 5,6", {{{-4.6F, -4.2F}, {5, 6}}}},            // a minus starts a number
        {"1 2 3 4", {{{1, 2}, {3, 4}}}},                          // numbers first act as M
        {"M0 0 L1\t2 3 4", {{{0, 0}, {3, 4}}}},                   // "1\t2" is no number
        {"M0 0 L5", {{{0, 0}, {5, 0}}}},                          // a missing argument is 0
        {"M0 0 H2 V3 m9 9", {{{0, 0}, {2, 0}, {2, 3}, {2, 9}}}},  // "m9" is no number; 9 repeats V
    };
    for (const auto& c : cases) EXPECT_EQ(parse_path_data(c.text), c.expected) << c.text;
}

TEST(StrokeTest, DiscsOnVerticesAndQuadsAlongSegments) {
    const auto one = stroke_polylines(parse_path_data("M-3.2 -4.8 L0.8 -8.2 V8.2"), 3.2F);
    ASSERT_EQ(one.size(), 5u) << "3 discs and 2 quadrilaterals";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(one[i].size(), 24u);
        // A disc's first point lies at angle 0, so it is the vertex moved right by half the width:
        // -3.2 + 1.6 for the first one.
        expect_near(one[i][0], {(i == 0 ? -3.2F : 0.8F) + 1.6F, i == 0 ? -4.8F : (i == 1 ? -8.2F : 8.2F)},
                    "disc");
    }
    // The vertical segment from (0.8, -8.2) to (0.8, 8.2): the normal points to -x.
    const Contour quad{{-0.8F, -8.2F}, {-0.8F, 8.2F}, {2.4F, 8.2F}, {2.4F, -8.2F}};
    // Indices 0 to 2 are the discs and 3 is the slanted segment, which leaves 4 for the vertical
    // one.
    ASSERT_EQ(one[4].size(), 4u);
    for (int i = 0; i < 4; ++i) expect_near(one[4][i], quad[i], "quadrilateral corner");

    // The segment has length 0, so no normal can be formed for it.
    const auto repeated = stroke_polylines({{{1, 1}, {1, 1}}}, 2);
    EXPECT_EQ(repeated.size(), 2u) << "two discs, no quadrilateral";
}

TEST(PrimitivesTest, RoundedRectsCirclesAndArcs) {
    const auto capsule = rounded_rect(-4.9F, 0, 4.9F, 0, 1.6F);
    ASSERT_EQ(capsule.size(), 28u);
    // Starting from 0 is fine because the capsule lies around the origin.
    float left = 0, right = 0, top = 0, bottom = 0;
    for (const Point p : capsule) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Twice 4.9 + 1.6 gives 13, and twice 1.6 gives 3.2: the radius adds to the centres' distance.
    EXPECT_NEAR(right - left, 13.0F, 1e-5F);
    EXPECT_NEAR(bottom - top, 3.2F, 1e-5F);
    expect_near(capsule[0], {4.9F, -1.6F}, "starts at the top of the right cap");

    // The four centres coincide here, so the last point of each arc equals the first of the next;
    // the modulo ties the last arc back to index 0.
    const auto dot = rounded_rect(2, 3, 2, 3, 1);
    for (int k = 0; k < 4; ++k) expect_near(dot[k * 7 + 6], dot[(k * 7 + 7) % 28], "quarter joins repeat");

    const auto circle = circle_points({1, 1}, 2);
    ASSERT_EQ(circle.size(), 24u);
    expect_near(circle[0], {3, 1}, "angle 0");
    // Six steps of 15 degrees make 90, and y grows downward, hence (1, 1 + 2).
    expect_near(circle[6], {1, 3}, "a quarter on, downward: clockwise on screen");
    EXPECT_EQ(screen_outline().size(), 28u);
}

TEST(ShapesTest, LoadingArcStartsAtItsPhase) {
    for (const auto& [fase, start] : {std::pair{0.0F, Point{0, -6}}, std::pair{90.0F, Point{6, 0}}}) {
        const auto loading = shape_contours(ScreenShape::Carregando, fase).main;
        // 36 steps make 37 vertices and 36 segments, with one contour for each.
        ASSERT_EQ(loading.size(), 37u + 36u);
        Point centre{};
        // The points are evenly spread around the circle, so their offsets cancel and the mean is
        // the centre.
        for (const Point p : loading[0]) centre = {centre.x + p.x / 24, centre.y + p.y / 24};
        expect_near(centre, start, "first disc at fase " + std::to_string(fase));
        Point second{};
        for (const Point p : loading[1]) second = {second.x + p.x / 24, second.y + p.y / 24};
        // Clockwise on screen: from the top to the right, from the right downward.
        EXPECT_GT(fase == 0 ? second.x : second.y, 0) << fase;
    }
}

TEST(ShapesTest, ArrowTurnsWithItsPhase) {
    const auto straight = shape_contours(ScreenShape::Seta, 0).main;
    const auto turned = shape_contours(ScreenShape::Seta, -135).main;
    // -135 degrees turns anticlockwise on screen, from pointing right to pointing up and to the
    // left.
    ASSERT_EQ(straight.size(), turned.size());
    // The shaft's 2 discs and quad come first; the head's discs follow, its tip (5.4, 0) the second.
    Point tip{};
    for (const Point p : turned[4]) tip = {tip.x + p.x / 24, tip.y + p.y / 24};
    // 5.4 * cos(135 degrees) is about -3.8184, and y comes out the same.
    expect_near(tip, {-3.8184F, -3.8184F}, "up and to the left", 1e-3F);
    Point straight_tip{};
    for (const Point p : straight[4]) straight_tip = {straight_tip.x + p.x / 24, straight_tip.y + p.y / 24};
    expect_near(straight_tip, {5.4F, 0}, "points to +x");
}

TEST(ShapesTest, EveryShapeHasItsNameAndContours) {
    for (std::size_t i = 0; i < kShapeCount; ++i) {
        const auto shape = static_cast<ScreenShape>(i);
        // The round trip also proves the names distinct, since the lookup returns the first row
        // that matches.
        EXPECT_EQ(shape_from_name(shape_name(shape)), shape);
        EXPECT_FALSE(shape_contours(shape, 0).main.empty()) << shape_name(shape);
    }
    EXPECT_EQ(shape_from_name("Quadrada"), std::nullopt);
    EXPECT_EQ(shape_contours(ScreenShape::Espelho, 0).main, shape_contours(ScreenShape::Quadrada, 0).main);
    // The drawing itself reaches only 2.5 + 3 = 5.5, so a measured value would fail here.
    EXPECT_EQ(half_size(ScreenShape::Espelho).width, 6.6F) << "stored, not measured";
    EXPECT_EQ(shape_contours(ScreenShape::Presente, 0).detail.size(), 2u);
    EXPECT_EQ(shape_contours(ScreenShape::Arvore, 0).detail.size(), 3u);
}

TEST(ClipTest, ContoursKeepTheOutlinesOrientation) {
    const Contour& outline = screen_outline();
    const Contour inside{{5, 5}, {10, 5}, {10, 10}, {5, 10}};  // clockwise on screen: positive area
    // Exact equality works because points inside are copied unchanged and in order; only crossings
    // compute new ones.
    EXPECT_EQ(clip_to_outline(inside, outline), inside);

    // Its area is negative, so the clipper turns it round and gets back the very order of
    // `inside`.
    Contour reversed(inside.rbegin(), inside.rend());
    EXPECT_EQ(clip_to_outline(reversed, outline), inside) << "reversed first, then kept whole";

    EXPECT_TRUE(clip_to_outline({{30, 5}, {40, 5}, {40, 10}, {30, 10}}, outline).empty());
    EXPECT_TRUE(clip_to_outline({}, outline).empty());

    // The outline's right side is straight between y = 7 and y = 33, so this box is cut along x =
    // 23; the tolerance covers rounding in the outline and in the crossings.
    const auto straddling = clip_to_outline({{15, 15}, {30, 15}, {30, 20}, {15, 20}}, outline);
    ASSERT_FALSE(straddling.empty());
    for (const Point p : straddling) EXPECT_LE(p.x, 23.0F + 1e-4F);
}

}  // namespace
}  // namespace ui_kit::mascot::screens
