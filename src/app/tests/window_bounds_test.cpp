/*
 * Runs window_bounds over a table of requested sizes and displays and compares the resulting
 * rectangle side by side.
 */
#include <gtest/gtest.h>

#include "app/window_bounds.h"

namespace app {
namespace {

// Places the whole display at the origin; only the work area can be offset.
Display display(double width, double height, QRectF work_area) {
    return {QRectF(0, 0, width, height), work_area};
}

TEST(WindowBoundsTest, SizeIsRaisedToTheMinimumCappedByTheDisplayAndCentredInTheWorkArea) {
    struct Case {
        const char* name;
        std::optional<platform::WindowSize> requested;
        std::optional<Display> display;
        QRectF expected;
    };
    // In the last row 900 passes the display's share (0.9 * 1080 = 972), and the work area then
    // cuts it to 700. That fills the height, so y is the area's own 50, while x is 100 + (1800 -
    // 1000) / 2 = 500.
    const Case cases[] = {
        {"default on a full-HD display", std::nullopt, display(1920, 1080, QRectF(0, 0, 1920, 1040)),
         QRectF(320, 120, 1280, 800)},
        {"both raised to the minimum", platform::WindowSize{640, 400}, std::nullopt, QRectF(0, 0, 720, 480)},
        {"both capped by a small display", std::nullopt, display(1280, 720, QRectF(0, 0, 1280, 720)),
         QRectF(64, 36, 1152, 648)},
        {"the cap wins over the minimum", std::nullopt, display(800, 500, QRectF(0, 0, 800, 500)),
         QRectF(40, 25, 720, 450)},
        {"no display: uncapped at the origin", platform::WindowSize{3000, 2000}, std::nullopt,
         QRectF(0, 0, 3000, 2000)},
        {"a work area that is offset and lower than the window", platform::WindowSize{1000, 900},
         display(1920, 1080, QRectF(100, 50, 1800, 700)), QRectF(500, 50, 1000, 700)},
    };
    for (const auto& c : cases) {
        const QRectF got = window_bounds(c.requested, c.display);
        // The share of 0.9 has no exact binary form, so the sides are compared within a tolerance.
        EXPECT_NEAR(got.x(), c.expected.x(), 1e-3) << c.name;
        EXPECT_NEAR(got.y(), c.expected.y(), 1e-3) << c.name;
        EXPECT_NEAR(got.width(), c.expected.width(), 1e-3) << c.name;
        EXPECT_NEAR(got.height(), c.expected.height(), 1e-3) << c.name;
    }
}

}  // namespace
}  // namespace app
