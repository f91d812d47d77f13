#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

namespace process_tests {

// What the program's window at `frame` shows, read from a screen: the states the process tests wait for.

// What a screen shows, as an action or a launch leads to it.
using Shows = std::function<bool(const QImage&)>;

// `area` of a screen drawn as on `picture`, or otherwise.
Shows as_on(const QImage& picture, const QRect& area);
Shows not_as_on(const QImage& picture, const QRect& area);

// How many pixels of `area` are `colour`.
int pixels_in(const QImage& screen, QRgb colour, const QRect& area);

// A channel: its composer's box along the foot of the conversation, right of the rail and the column.
bool shows_channel(const QImage& screen, const QRect& frame);

// Whether a text caret is drawn in `area`: a dark upright stroke taller than any letter of the interface
// font (a typed bar "|" is as tall).
bool shows_caret(const QImage& screen, const QRect& area);

// The leftmost column of `area` (inside a text field) where a text caret is drawn, in either theme: an
// upright stroke taller than any letter, far from the colour at the right end of the area's middle row,
// the field's background where a short text does not reach; none when none is drawn.
std::optional<int> caret_column(const QImage& screen, const QRect& area);

// Whether `area` shows the same text on both screens, whether a caret there blinks on or off: the columns
// of a caret drawn on either are left out, with their neighbours, which its edge shades.
bool same_text(const QImage& one, const QImage& other, const QRect& area);

// The settings page: its sound switch, which is on, shows the brand's yellow right of the rail (3.5 rem)
// and the column (15 rem), and right of its own column the page's background alone.
bool shows_settings(const QImage& screen, const QRect& frame);

// The signed-out Home's sign-in button: a block of the brand's dark with its yellow label, right of the
// rail and the column.
bool shows_sign_in(const QImage& screen, const QRect& frame);
// The middle of that button in the window at `frame`, to click: the first run of its fill over 150 px (its
// 12 rem, less the label; no text draws a run so long), right of the rail and the column.
std::optional<QPoint> sign_in_button(const QImage& screen, const QRect& frame);

// The rows of the "Go to" palette's mark over its current row, in either theme; none while the palette is
// not drawn.
std::optional<std::pair<int, int>> palette_mark(const QImage& screen, const QRect& frame);

// A dialog of the window's stack, 34 rem wide and centred: the box of its surface, told from the page
// beside it by the surface's colour down its inner edge; empty when none is drawn.
QRect dialog_box(const QImage& screen, const QRect& frame);

// Where the keyboard's ring is drawn in a channel, in either theme: the message list's own, a row's or
// the composer's.
struct Rings {
    bool list = false;
    bool row = false;
    bool composer = false;
    bool operator==(const Rings&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rings& rings);
Rings rings_of(const QImage& screen, const QRect& frame);

// The boxes of the keyboard's rings drawn whole in `area`, whatever their colour: outlines two pixels thick
// of one colour (neither pixel beside a side across it of that colour), square or rounded, at least 12
// pixels wide and high. A ring cut by the edge of what clips it is not whole and is not among them.
std::vector<QRect> rings_in(const QImage& screen, const QRect& area);

}  // namespace process_tests
