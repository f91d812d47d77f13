#include "screens.h"

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ui_kit/contrast.h"

namespace process_tests {
namespace {

// The fill of Home's "Entrar com o navegador".
constexpr QRgb kSignInColour = 0x16140e;

// Right of the rail (3.5 rem) and the column (15 rem), under the title bar.
QRect page_of(const QImage& screen, const QRect& frame) {
    return QRect(frame.x() + 56 + 240, frame.y() + 40, frame.width() - 296, frame.height() - 40)
        .intersected(screen.rect());
}

// Whether `x` holds a ring's colour, in either theme, down at least 12 pixels between `top` and `bottom`.
bool ring_down(const QImage& screen, int x, int top, int bottom) {
    int run = 0;
    for (int y = top; y < bottom; ++y) {
        const QRgb pixel = screen.pixel(x, y) & 0xffffff;
        run = pixel == 0x16140e || pixel == 0xffd700 ? run + 1 : 0;
        if (run >= 12) return true;
    }
    return false;
}

// A caret's stroke: darker than the placeholder's and the muted texts' grey, taller than a letter.
constexpr int kCaretGrey = 80;
constexpr int kCaretHeight = 15;

// Whether column `x` of `area` holds a caret's stroke.
bool caret_at(const QImage& screen, int x, const QRect& area) {
    int run = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        run = qGray(screen.pixel(x, y)) < kCaretGrey ? run + 1 : 0;
        if (run >= kCaretHeight) return true;
    }
    return false;
}

// A straight part of a ring's side along a row: two rows of one colour from `from` to `to`, the rows
// just above and below of another.
struct Side {
    int y;
    int from;
    int to;
    QRgb colour;
    bool gap;  // a ring's, a pixel away from what it rings; else a frame on an element's own edge
};

// The ring's shortest straight side: the side of a small button's ring, less its rounded corners.
constexpr int kRingSide = 8;
// How far a ring stands out from its surface at least: the kit asks 3:1, a little less of a mix that also
// stands apart from a selection.
constexpr double kRingContrast = 2.5;
// Its least height and width: a ring round the smallest control, larger than an icon's outline.
constexpr int kRingHeight = 20;

QRgb colour_at(const QImage& screen, int x, int y) {
    return screen.pixel(x, y) & 0xffffff;
}

// Whether the two rows of `colour` from `y` between `from` and `to` are drawn as a ring's side, a pixel away
// from what it rings: along most of their length the row on one side is the gap (the surface the ring is
// on), either the colour beyond the side or a line one pixel high, and the ring stands out from it as the
// kit's rings do (3:1, a little less for a mix that also stands apart from a selection). A frame on an
// element's own edge (a selection mark) has the element's fill on its inner side and something else beyond;
// a preview's dark ground between its bars stands out from nothing.
bool gap_beside(const QImage& screen, int y, int from, int to, QRgb colour) {
    const int length = to - from + 1;
    const auto gap_at = [&](int gap, int outer, int next) {
        const QRgb surface = colour_at(screen, (from + to) / 2, gap);
        if (ui_kit::contrast_ratio(QColor(colour), QColor(surface)) < kRingContrast) return false;
        int apart = 0;
        for (int x = from; x <= to; ++x) {
            const QRgb here = colour_at(screen, x, gap);
            apart += here == colour_at(screen, x, outer) || here != colour_at(screen, x, next) ? 1 : 0;
        }
        return 2 * apart >= length;
    };
    const bool room = y - 2 >= 0 && y + 3 < screen.height();
    return room && (gap_at(y + 2, y - 1, y + 3) || gap_at(y - 1, y + 2, y - 2));
}

// Whether `colour` draws a side along rows `y` and `y + 1` at column `x`: it is on either row (a rounded
// side's end takes one of them), on neither row beyond.
bool side_at(const QImage& screen, int x, int y, QRgb colour) {
    return (colour_at(screen, x, y) == colour || colour_at(screen, x, y + 1) == colour) &&
           colour_at(screen, x, y - 1) != colour && colour_at(screen, x, y + 2) != colour;
}

std::vector<Side> sides_along_rows(const QImage& screen, const QRect& area) {
    std::vector<Side> sides;
    for (int y = area.top() + 1; y + 2 <= area.bottom(); ++y) {
        int from = -1;
        QRgb colour = 0;
        for (int x = area.left(); x <= area.right() + 1; ++x) {
            if (x <= area.right() && from >= 0 && side_at(screen, x, y, colour)) continue;
            if (from >= 0 && x - from >= kRingSide)
                sides.push_back({y, from, x - 1, colour, gap_beside(screen, y, from, x - 1, colour)});
            from = -1;
            if (x > area.right()) break;
            // A side begins in the colour that goes on in the next column.
            for (const QRgb candidate : {colour_at(screen, x, y + 1), colour_at(screen, x, y)}) {
                if (side_at(screen, x, y, candidate) && x < area.right() &&
                    side_at(screen, x + 1, y, candidate)) {
                    from = x;
                    colour = candidate;
                    break;
                }
            }
        }
    }
    return sides;
}

// Where row `y`, going out from `start` by `step` (-1 or 1) for up to `reach` pixels, crosses an upright
// side of `colour` one or two pixels thick (a rounded end's middle is drawn blended at its outer pixel);
// its outer column, none when it does not.
std::optional<int> upright_side(const QImage& screen, const QRect& area, int y, int start, int step,
                                int reach, QRgb colour) {
    for (int d = 0; d <= reach; ++d) {
        const int x = start + step * d;
        if (!area.contains(x, y) || !area.contains(x - step, y)) return std::nullopt;
        if (colour_at(screen, x, y) != colour || colour_at(screen, x - step, y) == colour) continue;
        const int outer =
            area.contains(x + step, y) && colour_at(screen, x + step, y) == colour ? x + step : x;
        if (area.contains(outer + step, y) && colour_at(screen, outer + step, y) == colour)
            return std::nullopt;
        return outer;
    }
    return std::nullopt;
}

// Whether the upright side at column `outer` (two columns, going in by `step`) runs down the straight part
// between `top` and `bottom`, below and above their rounded corners, along most of it: something drawn over
// it (a badge) may hide a little; and the gap inside it is another colour. Bars one above another (lines of
// code in a preview) meet a row's scan at their ends, not down a whole side, and a preview's ground goes on
// inside.
bool upright_whole(const QImage& screen, int outer, int step, const Side& top, const Side& bottom) {
    const int corner = std::max(0, std::min(std::abs(top.from - outer), std::abs(top.to - outer)) - 2);
    const int from = top.y + 2 + corner;
    const int to = bottom.y - 1 - corner;
    if (to < from) return true;
    int drawn = 0;
    int gap = 0;
    for (int y = from; y <= to; ++y) {
        // The side's two columns, or one beside them where a rounded side's edge is blended.
        bool on = false;
        for (int k = -1; k <= 2 && !on; ++k) on = colour_at(screen, outer + k * step, y) == top.colour;
        drawn += on ? 1 : 0;
        gap += colour_at(screen, outer + 2 * step, y) != top.colour ? 1 : 0;
    }
    const int rows = to - from + 1;
    return 5 * drawn >= 4 * rows && 5 * gap >= 3 * rows;
}

// Whether a frame's side stands out from what lies beyond it as a ring does (a field's own light border
// does not).
bool stands_out(const QImage& screen, const Side& side) {
    const QRgb beyond = colour_at(screen, (side.from + side.to) / 2, side.y - 1);
    return ui_kit::contrast_ratio(QColor(side.colour), QColor(beyond)) >= kRingContrast;
}

// The tallest text field: a composer's box of a line.
constexpr int kFieldHeight = 64;

// Whether `inside` a frame a text caret is drawn: a stroke one or two pixels wide, unlike the field's fill,
// down a good part of the field's height (taller than its letters), in either theme.
bool caret_in(const QImage& screen, const QRect& inside) {
    const int least = std::max(kCaretHeight, inside.height() * 2 / 5);
    const int middle = inside.center().y();
    const QRgb fill = colour_at(screen, inside.left() + 1, middle);
    const auto unlike = [&](int x, int y) {
        return std::abs(qGray(colour_at(screen, x, y)) - qGray(fill)) > 80;
    };
    for (int x = inside.left() + 2; x <= inside.right() - 2; ++x) {
        int run = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            run = unlike(x, y) ? run + 1 : 0;
            if (run < least) continue;
            const int at = y - run / 2;
            // Clear of other strokes on one side at least: text may follow it or come before it.
            if ((!unlike(x - 2, at) && !unlike(x - 3, at)) || (!unlike(x + 2, at) && !unlike(x + 3, at)))
                return true;
            break;
        }
    }
    return false;
}

}  // namespace

Shows as_on(const QImage& picture, const QRect& area) {
    return
        [picture = picture.copy(area), area](const QImage& screen) { return screen.copy(area) == picture; };
}

Shows not_as_on(const QImage& picture, const QRect& area) {
    return
        [picture = picture.copy(area), area](const QImage& screen) { return screen.copy(area) != picture; };
}

bool shows_channel(const QImage& screen, const QRect& frame) {
    // Above the placeholder's line, clear of the box's rounded ends.
    const QRect box(frame.x() + 296 + 40, frame.bottom() - 56, frame.width() - 296 - 120, 1);
    return pixels_in(screen, 0xf4f3ee, box) == box.width();
}

bool shows_caret(const QImage& screen, const QRect& area) {
    const QRect inside = area.intersected(screen.rect());
    for (int x = inside.left(); x <= inside.right(); ++x) {
        if (caret_at(screen, x, inside)) return true;
    }
    return false;
}

std::optional<int> caret_column(const QImage& screen, const QRect& area) {
    // Further from the background than the placeholder's muted grey is, in either theme.
    constexpr int kCaretContrast = 120;
    const QRect inside = area.intersected(screen.rect());
    if (inside.isEmpty()) return std::nullopt;
    const int background = qGray(screen.pixel(inside.right(), inside.center().y()));
    for (int x = inside.left(); x <= inside.right(); ++x) {
        int run = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            run = std::abs(qGray(screen.pixel(x, y)) - background) > kCaretContrast ? run + 1 : 0;
            if (run >= kCaretHeight) return x;
        }
    }
    return std::nullopt;
}

bool same_text(const QImage& one, const QImage& other, const QRect& area) {
    const QRect inside = area.intersected(one.rect()).intersected(other.rect());
    std::vector<bool> caret(static_cast<std::size_t>(inside.width()) + 2, false);
    for (int x = inside.left(); x <= inside.right(); ++x) {
        if (!caret_at(one, x, inside) && !caret_at(other, x, inside)) continue;
        for (int near = 0; near < 3; ++near) caret[static_cast<std::size_t>(x - inside.left() + near)] = true;
    }
    for (int x = inside.left(); x <= inside.right(); ++x) {
        if (caret[static_cast<std::size_t>(x - inside.left() + 1)]) continue;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (one.pixel(x, y) != other.pixel(x, y)) return false;
        }
    }
    return true;
}

int pixels_in(const QImage& screen, QRgb colour, const QRect& area) {
    int count = 0;
    const QRect inside = area.intersected(screen.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += (screen.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
    }
    return count;
}

bool shows_settings(const QImage& screen, const QRect& frame) {
    constexpr QRgb kSwitchOn = 0xffd700;
    // Right of the page's column (40 rem at most), its background alone from the title bar down: where a
    // channel has its composer and Home its stream button.
    const QRect beside(frame.right() - 80, frame.y() + 48, 1, frame.height() - 56);
    return pixels_in(screen, kSwitchOn, page_of(screen, frame)) >= 100 &&
           pixels_in(screen, screen.pixel(beside.topLeft()), beside) == beside.height();
}

bool shows_sign_in(const QImage& screen, const QRect& frame) {
    // A primary button of 12 rem by 2.25 rem, less its label.
    const QRect page = page_of(screen, frame);
    return pixels_in(screen, kSignInColour, page) >= 2000 && pixels_in(screen, 0xffd700, page) >= 50;
}

std::optional<QPoint> sign_in_button(const QImage& screen, const QRect& frame) {
    const QRect page = QRect(frame.x() + 296, frame.y() + 40, frame.width() - 296, frame.height() - 40)
                           .intersected(screen.rect());
    for (int y = page.top(); y <= page.bottom(); ++y) {
        int run = 0;
        for (int x = page.left(); x <= page.right(); ++x) {
            run = (screen.pixel(x, y) & 0xffffff) == kSignInColour ? run + 1 : 0;
            if (run == 150) {
                // Down to the button's middle row: about half its 2.25 rem.
                return QPoint(x - 75, y + 18);
            }
        }
    }
    return std::nullopt;
}

QRect dialog_box(const QImage& screen, const QRect& frame) {
    constexpr int kHalfWidth = 272;
    const QPoint centre = frame.center();
    // Inside the dialog's padding, left of whatever it holds, and just outside its edge.
    const int inside = centre.x() - kHalfWidth + 8;
    const int outside = centre.x() - kHalfWidth - 8;
    const QRgb surface = screen.pixel(inside, centre.y());
    // The page beside it on either side is another colour (dimmed).
    if (screen.pixel(outside, centre.y()) == surface ||
        screen.pixel(centre.x() + kHalfWidth + 8, centre.y()) == surface)
        return {};
    int top = centre.y();
    while (top > frame.top() && screen.pixel(inside, top - 1) == surface) --top;
    int bottom = centre.y();
    while (bottom < frame.bottom() && screen.pixel(inside, bottom + 1) == surface) ++bottom;
    // Taller than a card of the page beneath, and not the whole window.
    if (bottom - top < 100 || bottom - top > frame.height() - 40) return {};
    return QRect(QPoint(centre.x() - kHalfWidth, top), QPoint(centre.x() + kHalfWidth, bottom));
}

std::optional<std::pair<int, int>> palette_mark(const QImage& screen, const QRect& frame) {
    // The mark's colour in the light and the dark theme.
    constexpr QRgb kLight = 0xebe9e3;
    constexpr QRgb kDark = 0x27241e;
    // One row high (2.25 rem): a card of that colour under the palette's place is taller.
    constexpr int kRow = 36;
    // The palette is centred, 34 rem wide, somewhere in the window's upper part; its current row's fill
    // runs down the left edge of its rows, inside its padding, between the row's bar and its icon.
    const int x = frame.center().x() - 272 + 12 + 8;
    const int bottom = frame.top() + frame.height() * 3 / 4;
    std::optional<int> from;
    for (int y = frame.top(); y <= bottom + 1; ++y) {
        const QRgb pixel = y <= bottom ? screen.pixel(x, y) & 0xffffff : 0;
        if (pixel == kLight || pixel == kDark) {
            if (!from) from = y;
            continue;
        }
        if (from && std::abs(y - *from - kRow) <= 2) return std::pair{*from, y - 1};
        from.reset();
    }
    return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const Rings& rings) {
    return out << "{list " << rings.list << ", row " << rings.row << ", composer " << rings.composer << "}";
}

Rings rings_of(const QImage& screen, const QRect& frame) {
    // The list's own inside its left edge, a row's just left of the rows, the composer's left of its box.
    const int left = frame.x() + 56 + 240;
    const int list_top = frame.y() + 100;
    const int list_bottom = frame.bottom() - 90;
    const auto down = [&](int x, int top, int bottom) {
        return ring_down(screen, x, top, bottom) || ring_down(screen, x + 1, top, bottom);
    };
    return {down(left, list_top, list_bottom), down(left + 9, list_top, list_bottom),
            down(left + 17, frame.bottom() - 64, frame.bottom() - 16)};
}

}  // namespace process_tests

namespace process_tests {

std::vector<QRect> rings_in(const QImage& screen, const QRect& within) {
    const QRect area = within.intersected(screen.rect());
    const std::vector<Side> sides = sides_along_rows(screen, area);
    std::vector<QRect> rings;
    for (std::size_t i = 0; i < sides.size(); ++i) {
        const Side& top = sides[i];
        // The nearest side below of the same colour under it closes it, when upright sides join both ends
        // (something drawn over a side, a badge, may shorten it).
        for (std::size_t j = i + 1; j < sides.size(); ++j) {
            const Side& bottom = sides[j];
            const int from = std::max(top.from, bottom.from);
            const int to = std::min(top.to, bottom.to);
            if (bottom.y - top.y < kRingHeight - 2 || bottom.colour != top.colour || bottom.gap != top.gap ||
                to - from < kRingSide)
                continue;
            const int middle = (top.y + bottom.y + 1) / 2;
            const int reach = (bottom.y - top.y) / 2 + 2;
            const auto left =
                upright_side(screen, area, middle, std::min(top.from, bottom.from), -1, reach, top.colour);
            const auto right =
                upright_side(screen, area, middle, std::max(top.to, bottom.to), 1, reach, top.colour);
            if (!left || !right || *right - *left + 1 < kRingHeight ||
                !upright_whole(screen, *left, 1, top, bottom) ||
                !upright_whole(screen, *right, -1, top, bottom))
                continue;
            const QRect box(QPoint(*left, top.y), QPoint(*right, bottom.y + 1));
            // A text field that holds the keys marks it with a frame of the ring's colour on its edge, and
            // shows its caret; a frame without one marks a selection.
            if (top.gap || (box.height() <= kFieldHeight && stands_out(screen, top) &&
                            caret_in(screen, box.adjusted(3, 3, -3, -3))))
                rings.push_back(box);
            break;
        }
    }
    // A frame an element draws on its own edge inside the ring round it, or the ring's own inner edge read
    // again where its corners round, is no second ring.
    std::erase_if(rings, [&](const QRect& ring) {
        return std::any_of(rings.begin(), rings.end(), [&](const QRect& outer) {
            const bool larger = outer.width() * outer.height() > ring.width() * ring.height() ||
                                (outer.size() == ring.size() && &outer < &ring);
            return larger && std::abs(ring.left() - outer.left()) <= 3 &&
                   std::abs(outer.right() - ring.right()) <= 3 && std::abs(ring.top() - outer.top()) <= 3 &&
                   std::abs(outer.bottom() - ring.bottom()) <= 3;
        });
    });
    return rings;
}

}  // namespace process_tests
