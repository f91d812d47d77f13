/*
 * Runs mix_oklab over a table of colour pairs and weights and compares each channel of the result,
 * alpha included, with the expected colour.
 */
#include <gtest/gtest.h>

#include "ui_kit/color_mix.h"

namespace ui_kit {
namespace {

struct MixCase {
    const char* what;
    QColor first;
    QColor second;
    double weight;
    QColor expected;
};

TEST(ColorMix, MixesInOklabWithPremultipliedAlpha) {
    // Black and white have Oklab lightness 0 and 1; the middle, 0.5, cubed is 0.125 in linear
    // light, which is 99 in sRGB. With premultiplied alpha, clear red adds 0 to the colour and
    // blue keeps its hue, while alpha becomes (0 + 1) / 2, or 128 of 255.
    const MixCase cases[] = {
        {"weight 1 is the first colour", QColor("#e5484d"), QColor("#dddddd"), 1.0, QColor("#e5484d")},
        {"weight 0 is the second colour", QColor("#e5484d"), QColor("#dddddd"), 0.0, QColor("#dddddd")},
        {"black and white meet at Oklab's middle lightness", QColor(0, 0, 0), QColor(255, 255, 255), 0.5,
         QColor(99, 99, 99)},
        {"red into blue passes through violet, not grey", QColor(255, 0, 0), QColor(0, 0, 255), 0.5,
         QColor(140, 83, 162)},
        {"a transparent side lends no hue, only its alpha", QColor(255, 0, 0, 0), QColor(0, 0, 255), 0.5,
         QColor(0, 0, 255, 128)},
        {"weights beyond the range are clamped", QColor(10, 20, 30), QColor(200, 100, 0), 3.0,
         QColor(10, 20, 30)},
    };
    for (const auto& c : cases) {
        const QColor got = mix_oklab(c.first, c.second, c.weight);
        // One step of tolerance per channel absorbs the rounding to eight bits.
        EXPECT_NEAR(got.red(), c.expected.red(), 1) << c.what;
        EXPECT_NEAR(got.green(), c.expected.green(), 1) << c.what;
        EXPECT_NEAR(got.blue(), c.expected.blue(), 1) << c.what;
        EXPECT_NEAR(got.alpha(), c.expected.alpha(), 1) << c.what;
    }
}

}  // namespace
}  // namespace ui_kit
