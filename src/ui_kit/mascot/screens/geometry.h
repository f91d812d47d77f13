#pragma once

#include <string_view>
#include <vector>

// Plane geometry of one screen eye, in its flat space (23 by 40 units, x right, y down), in 32-bit floats.
namespace ui_kit::mascot::screens {

struct Point {
    float x = 0;
    float y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

using Polyline = std::vector<Point>;  // open; stroked before it is drawn
using Contour = std::vector<Point>;   // closed; filled with the non-zero rule
using Contours = std::vector<Contour>;

// Radians in one degree, rounded as a 32-bit float.
inline constexpr float kDegree = 0.017453292F;

// 24 points at 15-degree steps from angle 0, clockwise on screen.
Contour circle_points(Point centre, float r);
// Four quarter arcs of 7 points about the corner centres (x1, y0), (x1, y1), (x0, y1), (x0, y0).
Contour rounded_rect(float x0, float y0, float x1, float y1, float r);
// steps + 1 points on the circle of radius r about the origin, from `start` radians over `sweep`.
Polyline arc_points(float start, float sweep, int steps, float r);
// Turned about `centre`; a positive angle turns clockwise on screen; exactly 0 leaves them as they are.
std::vector<Point> rotate_points(std::vector<Point> points, Point centre, float degrees);
// Absolute M, L, H, V, C and Z; curves sampled at 12 points.
std::vector<Polyline> parse_path_data(std::string_view text);
// A disc on every vertex and a quadrilateral along every segment: round joins and caps.
Contours stroke_polylines(const std::vector<Polyline>& polylines, float width);
// Sutherland-Hodgman against the convex `outline`, after giving the contour the outline's orientation.
Contour clip_to_outline(Contour contour, const Contour& outline);
// The whole 23 by 40 screen with corners of radius 7.
const Contour& screen_outline();

}  // namespace ui_kit::mascot::screens
