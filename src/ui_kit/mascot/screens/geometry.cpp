/*
 * Turns path text, circles, arcs and rounded rectangles into plain point lists for filling. Path
 * text is first split into tokens and then read into open polylines, which stroking turns into
 * discs and quadrilaterals; clipping cuts one closed contour down to a convex outline. With y
 * pointing down, a growing angle runs clockwise on screen, and a clockwise contour has positive
 * area. That orientation links the functions, because the clipper's inside test depends on it. The
 * only lasting state is the screen outline, built on first use.
 */
#include "ui_kit/mascot/screens/geometry.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

namespace ui_kit::mascot::screens {
namespace {

constexpr float kQuarterTurn = 1.5707964F;
// Segments no longer than this get no quadrilateral, since their normal is found by dividing by
// the length.
constexpr float kShortestSegment = 1.1920929e-7F;

Point on_circle(Point centre, float r, float angle) {
    return {centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)};
}

// The path reader's tokens: a command letter or a number's text.
struct Token {
    // Doubles as the tag: a nonzero letter means `number` is unused.
    char command = 0;  // 0 for a number
    float number = 0;
};

bool is_command(char c) {
    return c == 'M' || c == 'L' || c == 'H' || c == 'V' || c == 'C' || c == 'Z';
}

// Accepts a text only if the whole of it is one number. A lone "-" leaves no digits and is
// refused, ".5" passes, and a value out of float range is dropped through `error`.
std::optional<float> parse_number(std::string_view text) {
    const std::string_view digits = text.starts_with('-') ? text.substr(1) : text;
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits[0])) || digits[0] == '.')) {
        return std::nullopt;  // no "inf", "nan" or "+1"
    }
    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Comparing `end` with the text's end rejects trailing characters, so "1\t2" is not read as 1.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Numbers that do not parse are dropped here.
std::vector<Token> tokenize(std::string_view text) {
    std::vector<Token> tokens;
    // Holds the index of the current number's first character; it means something only while
    // in_number is true.
    std::size_t start = 0;
    bool in_number = false;
    const auto end_number = [&](std::size_t at) {
        if (in_number) {
            const std::string_view number = text.substr(start, at - start);
            if (const auto value = parse_number(number)) tokens.push_back({0, *value});
        }
        in_number = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (is_command(c)) {
            end_number(i);
            tokens.push_back({c, {}});
        } else if (c == ' ' || c == ',') {
            end_number(i);
        } else if (c == '-') {
            // A minus both ends the number before it and starts the next, so "-4.6-4.2" gives -4.6
            // and -4.2 without a separator.
            end_number(i);
            start = i;
            in_number = true;
        } else if (!in_number) {
            // Whatever is not a command, separator or minus lands here, including tabs and
            // lowercase letters; parse_number later refuses such a text as a whole.
            start = i;
            in_number = true;
        }
    }
    // No separator follows the last number, so it has to be closed here.
    end_number(text.size());
    return tokens;
}

}  // namespace

Contour circle_points(Point centre, float r) {
    Contour points;
    points.reserve(24);
    // Stops at 345 degrees: the contour closes itself, so the first point is not repeated.
    for (int k = 0; k < 24; ++k) points.push_back(on_circle(centre, r, static_cast<float>(k * 15) * kDegree));
    return points;
}

Contour rounded_rect(float x0, float y0, float x1, float y1, float r) {
    // Each arc starts at the angle where the one before ended, so the straight sides appear as the
    // jumps between arcs. The coordinates are arc centres, so the shape reaches r beyond them on
    // each side.
    const std::array<std::pair<Point, float>, 4> corners{{
        {{x1, y0}, -kQuarterTurn},
        {{x1, y1}, 0.0F},
        {{x0, y1}, kQuarterTurn},
        {{x0, y0}, 2 * kQuarterTurn},
    }};
    Contour points;
    points.reserve(28);
    for (const auto& [centre, start] : corners) {
        for (int k = 0; k <= 6; ++k) {
            points.push_back(on_circle(centre, r, start + static_cast<float>(k) * kQuarterTurn / 6));
        }
    }
    return points;
}

// `steps` must be at least 1, because it divides the sweep. Both ends are included: 36 steps give
// 37 points.
Polyline arc_points(float start, float sweep, int steps, float r) {
    Polyline points;
    points.reserve(static_cast<std::size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        points.push_back(on_circle({}, r, start + static_cast<float>(i) * sweep / static_cast<float>(steps)));
    }
    return points;
}

std::vector<Point> rotate_points(std::vector<Point> points, Point centre, float degrees) {
    if (degrees == 0) return points;
    const float t = degrees * kDegree;
    const float c = std::cos(t);
    const float s = std::sin(t);
    for (Point& p : points) {
        // Both offsets are taken before p is overwritten, since each new coordinate needs the old
        // x and y.
        const float dx = p.x - centre.x;
        const float dy = p.y - centre.y;
        p = {centre.x + dx * c - dy * s, centre.y + dx * s + dy * c};
    }
    return points;
}

// Runs a small state machine over the tokens: `command` stays in force until another letter comes,
// so further numbers repeat it. Each round consumes at least one token, which is what ends the
// loop.
std::vector<Polyline> parse_path_data(std::string_view text) {
    const std::vector<Token> tokens = tokenize(text);
    std::vector<Polyline> out;
    Polyline current;
    Point at{};
    // Starting as M lets a text that begins with numbers work: "1 2 3 4" becomes a line from (1,
    // 2) to (3, 4).
    char command = 'M';
    bool after_close = false;
    std::size_t i = 0;
    // An argument that is missing or not a number reads as 0.
    const auto argument = [&]() -> float {
        // A command letter is left in place, so it is still read as a command in the next round.
        if (i >= tokens.size() || tokens[i].command != 0) return 0;
        return tokens[i++].number;
    };
    // Passes on the polyline if it is long enough and drops it otherwise. The clear is needed in
    // both cases, as a moved-from vector has no specified content.
    const auto emit_if = [&](std::size_t at_least) {
        if (current.size() >= at_least) out.push_back(std::move(current));
        current.clear();
    };
    while (i < tokens.size()) {
        if (tokens[i].command != 0) {
            command = tokens[i++].command;
            after_close = false;
            if (command == 'Z') {
                // A closed path is kept even with one point, while M and the end of the text ask
                // for two: "M1 2 Z" yields one point, "M1 2" nothing.
                emit_if(1);
                after_close = true;
                continue;
            }
        } else if (after_close) {
            ++i;  // numbers after Z without a new letter
            continue;
        }
        switch (command) {
            case 'M': {
                const float x = argument();
                const float y = argument();
                emit_if(2);
                at = {x, y};
                current.push_back(at);
                // Further pairs after an M draw lines instead of starting new polylines.
                command = 'L';
                break;
            }
            case 'L': {
                const float x = argument();
                const float y = argument();
                at = {x, y};
                current.push_back(at);
                break;
            }
            case 'H':
                at.x = argument();
                current.push_back(at);
                break;
            case 'V':
                at.y = argument();
                current.push_back(at);
                break;
            case 'C': {
                std::array<float, 6> v{};
                for (float& value : v) value = argument();
                const Point p0 = at;
                const Point p1{v[0], v[1]};
                const Point p2{v[2], v[3]};
                const Point p3{v[4], v[5]};
                // Begins at k = 1 because t = 0 is the point where the previous command ended. A
                // path of one M and six curves thus has 1 + 6 * 12 = 73 points.
                for (int k = 1; k <= 12; ++k) {
                    const float t = static_cast<float>(k) / 12;
                    const float u = 1 - t;
                    const float a = u * u * u;
                    const float b = 3 * u * u * t;
                    const float c = 3 * u * t * t;
                    const float d = t * t * t;
                    current.push_back({a * p0.x + b * p1.x + c * p2.x + d * p3.x,
                                       a * p0.y + b * p1.y + c * p2.y + d * p3.y});
                }
                current.back() = p3;
                at = p3;
                break;
            }
            default:
                break;
        }
    }
    emit_if(2);
    return out;
}

// The discs have positive area and the quadrilaterals negative. Before such pieces are filled
// together by the non-zero rule they need one common orientation, which clip_to_outline gives
// them.
Contours stroke_polylines(const std::vector<Polyline>& polylines, float width) {
    const float half = width / 2;
    Contours out;
    for (const Polyline& line : polylines) {
        for (const Point& p : line) out.push_back(circle_points(p, half));
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            const Point p = line[i];
            const Point q = line[i + 1];
            const float dx = q.x - p.x;
            const float dy = q.y - p.y;
            const float length = std::hypot(dx, dy);
            // Written as a negated comparison so that a NaN length is skipped as well. A repeated
            // point leaves just its two discs.
            if (!(length > kShortestSegment)) continue;
            // Perpendicular to the segment and half the width long. From (0.8, -8.2) to (0.8, 8.2)
            // at width 3.2, dx is 0 and n is (-1.6, 0).
            const Point n{-dy * half / length, dx * half / length};
            out.push_back({{p.x + n.x, p.y + n.y},
                           {q.x + n.x, q.y + n.y},
                           {q.x - n.x, q.y - n.y},
                           {p.x - n.x, p.y - n.y}});
        }
    }
    return out;
}

Contour clip_to_outline(Contour contour, const Contour& outline) {
    if (contour.empty()) return contour;
    // Sums to twice the signed area; a negative sum means the contour runs anticlockwise on screen
    // and is reversed.
    float area = 0;
    for (std::size_t i = 0; i < contour.size(); ++i) {
        const Point a = contour[i];
        const Point b = contour[(i + 1) % contour.size()];
        area += a.x * b.y - b.x * a.y;
    }
    if (area < 0) std::ranges::reverse(contour);
    // Each pass cuts by one outline edge and hands its result to the next. The emptiness test also
    // protects contour.back() below.
    for (std::size_t e = 0; e < outline.size() && !contour.empty(); ++e) {
        const Point a = outline[e];
        const Point b = outline[(e + 1) % outline.size()];
        // Zero or more counts as inside, so points on the edge stay. This holds for an outline of
        // positive area, such as rounded_rect gives; an edge of zero length cuts nothing.
        const auto side = [&](Point p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        Contour kept;
        Point previous = contour.back();
        for (const Point& current : contour) {
            const float sp = side(previous);
            const float sc = side(current);
            if ((sp >= 0) != (sc >= 0)) {
                // The signs differ here, so the divisor cannot be zero. With sp = 3 and sc = -1, t
                // is 0.75, three quarters of the way to the current point.
                const float t = sp / (sp - sc);
                kept.push_back(
                    {previous.x + (current.x - previous.x) * t, previous.y + (current.y - previous.y) * t});
            }
            if (sc >= 0) kept.push_back(current);
            previous = current;
        }
        contour = std::move(kept);
    }
    return contour;
}

const Contour& screen_outline() {
    // Centres 7 to 16 and 7 to 33 with radius 7 reach from 0 to 23 and from 0 to 40.
    static const Contour outline = rounded_rect(7, 7, 16, 33, 7);
    return outline;
}

}  // namespace ui_kit::mascot::screens
