/*
 * Runs a table of buttons, popup sizes and preferred sides through place_beside and compares each
 * result with an exact rectangle. Two rules are then checked for every row, whatever its expected
 * value: the popup keeps the gap from the button and stays within the bounds.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "ui_kit/popup_placement.h"

// GoogleTest finds PrintTo by the argument's namespace, so it has to sit where QRectF is declared,
// also when Qt is built inside a namespace of its own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRectF& rect, std::ostream* out) {
    *out << '(' << rect.x() << ", " << rect.y() << ' ' << rect.width() << 'x' << rect.height() << ')';
}
QT_END_NAMESPACE

namespace ui_kit {
namespace {

struct Case {
    const char* what;
    QRectF button;
    QSizeF size;
    // The side tried first; the expected rectangle may lie on the opposite one.
    PopupSide side;
    QRectF expected;
};

// A window of 400x300, 4 px apart from everything.
constexpr qreal kGap = 4;
const QRectF kBounds(0, 0, 400, 300);

TEST(PopupPlacement, OpensBesideTheButtonInsideTheBoundsAndNeverOverIt) {
    // Below a button at y 100, 20 high, the popup starts at 100 + 20 + 4 = 124, leaving 300 - 124
    // = 176. A height of 177 fits neither there nor in the 96 above, so it is cut to 176 on the
    // roomier side. Across the other axis it shifts to stay inside: 80 wide at the right edge
    // starts at 400 - 80 = 320.
    const Case cases[] = {
        {"fits below", {100, 100, 40, 20}, {80, 50}, PopupSide::Below, {100, 124, 80, 50}},
        {"fits below exactly", {100, 100, 40, 20}, {80, 176}, PopupSide::Below, {100, 124, 80, 176}},
        {"fits only above", {100, 250, 40, 20}, {80, 50}, PopupSide::Below, {100, 196, 80, 50}},
        {"one pixel short below, and above",
         {100, 100, 40, 20},
         {80, 177},
         PopupSide::Below,
         {100, 124, 80, 176}},
        {"fits neither, more room below",
         {100, 100, 40, 20},
         {80, 500},
         PopupSide::Below,
         {100, 124, 80, 176}},
        {"fits neither, more room above", {100, 200, 40, 20}, {80, 500}, PopupSide::Below, {100, 0, 80, 196}},
        {"the button at the foot", {100, 290, 40, 20}, {80, 50}, PopupSide::Below, {100, 236, 80, 50}},
        {"the button at the top", {100, -10, 40, 20}, {80, 50}, PopupSide::Below, {100, 14, 80, 50}},
        {"at the right edge, it ends where the button ends",
         {380, 100, 20, 20},
         {80, 50},
         PopupSide::Below,
         {320, 124, 80, 50}},
        {"past the left edge", {-10, 100, 20, 20}, {80, 50}, PopupSide::Below, {0, 124, 80, 50}},
        {"wider than the window", {100, 100, 40, 20}, {500, 50}, PopupSide::Below, {0, 124, 400, 50}},
        {"a pointer's point", {200, 100, 0, 0}, {80, 50}, PopupSide::Below, {200, 104, 80, 50}},
        {"a pointer's point in the corner", {390, 290, 0, 0}, {80, 50}, PopupSide::Below, {310, 236, 80, 50}},
        {"after, fits", {10, 100, 40, 40}, {200, 80}, PopupSide::After, {54, 100, 200, 80}},
        {"after, only before fits", {300, 100, 40, 40}, {200, 80}, PopupSide::After, {96, 100, 200, 80}},
        {"after, at the foot", {10, 250, 40, 40}, {200, 80}, PopupSide::After, {54, 210, 200, 80}},
        {"after, fits neither side", {150, 100, 40, 40}, {300, 80}, PopupSide::After, {194, 100, 206, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QRectF placed = place_beside(c.button, c.size, kBounds, kGap, c.side);
        EXPECT_EQ(placed, c.expected);
        // The button is grown by just under the gap, so a popup exactly 4 px away passes. Growing
        // also gives a pointer's empty rectangle an area, without which intersects would be false
        // wherever the popup lay.
        EXPECT_FALSE(
            placed.intersects(c.button.adjusted(-kGap + 0.01, -kGap + 0.01, kGap - 0.01, kGap - 0.01)))
            << "over the button or nearer than the gap";
        EXPECT_TRUE(kBounds.contains(placed)) << "outside the window";
    }
}

}  // namespace
}  // namespace ui_kit
