#include "screens.h"

#include <cstdlib>
#include <vector>

namespace process_tests {
namespace {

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
    return pixels_in(screen, 0x16140e, page) >= 2000 && pixels_in(screen, 0xffd700, page) >= 50;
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
