/*
 * Pins the geometry, opacity and order of the layers that build_screen_layers makes from a set of
 * channels. Each test changes a few channels from their defaults, builds the layers, then compares
 * either the sequence of paints or the bounding box of one layer. Layer points are fractions of
 * the screen, so the helpers scale them back to 23 by 40 units, with y growing downwards, before
 * comparing. The noise pattern is also checked directly, without layers.
 */
#include "ui_kit/mascot/screen_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ui_kit::mascot {
namespace {

using screens::ScreenShape;

// Starts inside out, so the first point sets all four sides. The upper sides start from lowest()
// because min() is the smallest positive float and would hide negative coordinates. A layer
// without points leaves the box inside out.
struct Box {
    float x0 = std::numeric_limits<float>::max();
    float y0 = std::numeric_limits<float>::max();
    float x1 = std::numeric_limits<float>::lowest();
    float y1 = std::numeric_limits<float>::lowest();
    [[nodiscard]] float cx() const { return (x0 + x1) / 2; }
    [[nodiscard]] float cy() const { return (y0 + y1) / 2; }
};

// The layer's extent back in screen units (23 by 40).
Box box_of(const ScreenLayer& layer) {
    Box box;
    for (const auto& contour : layer.contours) {
        for (const auto& p : contour) {
            box.x0 = std::min(box.x0, p.x * 23);
            box.x1 = std::max(box.x1, p.x * 23);
            box.y0 = std::min(box.y0, p.y * 40);
            box.y1 = std::max(box.y1, p.y * 40);
        }
    }
    return box;
}

std::vector<LayerPaint> paints(const std::vector<ScreenLayer>& layers) {
    std::vector<LayerPaint> out;
    for (const auto& layer : layers) out.push_back(layer.paint);
    return out;
}

// The pointer refers into the caller's vector, so that vector must be a named variable that
// outlives it. Null means no layer has this paint.
const ScreenLayer* first(const std::vector<ScreenLayer>& layers, LayerPaint paint) {
    const auto found = std::ranges::find(layers, paint, &ScreenLayer::paint);
    return found == layers.end() ? nullptr : &*found;
}

// Starts from the default channels, so a test states only what it changes and the rest stays at
// rest values.
Params with(const std::function<void(Params&)>& change) {
    Params params;
    change(params);
    return params;
}

using P = LayerPaint;

TEST(ScreenLayersTest, DefaultsGiveTheGlowAndASquarePupilAtRest) {
    const auto layers = build_screen_layers(Params{});
    EXPECT_EQ(paints(layers), (std::vector<P>{P::Glow, P::Glow, P::Glow, P::Glow, P::Glow, P::Pupil}));
    // The glow's total opacity of 0.3025 is shared equally by its five discs, 0.0605 each.
    for (std::size_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(layers[i].opacity, 0.3025F / 5);
    EXPECT_FLOAT_EQ(box_of(layers[0]).x1 - box_of(layers[0]).x0, 6) << "the smallest disc first";
    const Box pupil = box_of(layers[5]);
    // The square is 11 units a side about its rest centre (14.5, 13.5), so x runs from 14.5 - 5.5
    // = 9 to 20 and y from 8 to 19.
    EXPECT_NEAR(pupil.x0, 9, 1e-4);
    EXPECT_NEAR(pupil.x1, 20, 1e-4);
    EXPECT_NEAR(pupil.y0, 8, 1e-4);
    EXPECT_NEAR(pupil.y1, 19, 1e-4);
    EXPECT_FLOAT_EQ(layers[5].parameter, 1);
}

TEST(ScreenLayersTest, PupilCentreIsKeptInsideTheScreen) {
    struct Case {
        const char* what;
        Params channels;
        float cx;
        float cy;
    };
    // The centre stays half a pupil plus 1.5 units away from each side: 5.5 + 1.5 = 7, so x is
    // held to 7..16 and y to 7..33. Far right, 14.5 + 100 is cut to 16; the middle case, 14.5 - 3
    // = 11.5 and 13.5 + 6.5 = 20, passes unchanged. A channel that is not a number must still give
    // a usable place, here the upper bound 16.
    const Case cases[] = {
        {"far right", with([](Params& p) { p.pupila_x = 100; }), 16, 13.5F},
        {"far up", with([](Params& p) { p.pupila_y = -100; }), 14.5F, 7},
        {"the middle", with([](Params& p) { p.pupila_x = -3, p.pupila_y = 6.5F; }), 11.5F, 20},
        {"not a number", with([](Params& p) { p.pupila_x = std::numeric_limits<float>::quiet_NaN(); }), 16,
         13.5F},
    };
    for (const Case& c : cases) {
        const auto layers = build_screen_layers(c.channels);
        const ScreenLayer* pupil = first(layers, P::Pupil);
        ASSERT_NE(pupil, nullptr) << c.what;
        EXPECT_NEAR(box_of(*pupil).cx(), c.cx, 1e-4) << c.what;
        EXPECT_NEAR(box_of(*pupil).cy(), c.cy, 1e-4) << c.what;
        EXPECT_NEAR(box_of(layers[0]).cx(), c.cx, 1e-3) << c.what << ": the glow follows";
    }
    // So large that both bounds cross: the lower bound, hw + 1.5, wins.
    const auto huge = build_screen_layers(with([](Params& p) { p.pupila_tam = 3; }));
    // With a half width of 5.5, three times the size gives 16.5, so the lower bound is 18 while
    // the upper one is 23 - 18 = 5.
    const float hw = 3 * screens::half_size(ScreenShape::Quadrada).width;
    EXPECT_NEAR(box_of(huge[0]).cx(), hw + 1.5F, 1e-3);
}

TEST(ScreenLayersTest, PowerOffStages) {
    struct Case {
        float crt;
        std::vector<P> layers;
    };
    // The glow is already gone at 0.25. By 0.5 the shade has replaced the pupil, at 1 the flash
    // goes too, and values beyond 1 look the same as 1.
    const Case cases[] = {
        {0.25F, {P::Pupil, P::Flash}},
        {0.5F, {P::Shade, P::Flash}},
        {0.9F, {P::Shade, P::Flash}},
        {1.0F, {P::Shade}},
        {3.0F, {P::Shade}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paints(build_screen_layers(with([&](Params& p) { p.crt = c.crt; }))), c.layers) << c.crt;
    }

    const auto squeezed = build_screen_layers(with([](Params& p) { p.crt = 0.25F; }));
    const Box pupil = box_of(squeezed[0]);
    EXPECT_NEAR(pupil.y1 - pupil.y0, 11 * 0.515F, 1e-3) << "squeezed to s = 0.515";
    // Squeezing about the middle line also moves the pupil: its centre goes from 13.5 to 6.5 *
    // 0.515 = 3.3475 above 20, about 16.65.
    EXPECT_NEAR(pupil.cy(), (13.5F - 20) * 0.515F + 20, 1e-3) << "about y = 20";
    EXPECT_FLOAT_EQ(squeezed[1].opacity, 0.7F);

    const auto line = build_screen_layers(with([](Params& p) { p.crt = 0.5F; }));
    EXPECT_NEAR(box_of(line[1]).x0, 1, 1e-4);
    EXPECT_NEAR(box_of(line[1]).x1, 22, 1e-4);
    EXPECT_FLOAT_EQ(line[1].opacity, 1);

    const auto dot = build_screen_layers(with([](Params& p) { p.crt = 0.9F; }));
    EXPECT_NEAR(box_of(dot[1]).x1 - box_of(dot[1]).cx(), 0.8333F, 1e-3);
    EXPECT_NEAR(dot[1].opacity, 0.6667F, 1e-4);
}

TEST(ScreenLayersTest, LidsCoverTheirPartAndTilt) {
    const auto half = build_screen_layers(with([](Params& p) { p.tampa = 0.5F; }));
    const ScreenLayer* lid = first(half, P::Shade);
    ASSERT_NE(lid, nullptr);
    EXPECT_NEAR(box_of(*lid).y1, 20, 1e-4) << "the upper half";
    EXPECT_NEAR(box_of(*first(half, P::LidEdge)).y1, 20.35F, 1e-4);

    // Turned clockwise on screen about the edge's point at the pupil's x: the right end drops.
    const auto tilted = build_screen_layers(with([](Params& p) { p.tampa = 0.5F, p.tampa_giro = 9; }));
    const auto& edge = first(tilted, P::Shade)->contours[0];
    float left_y = 0;
    float right_y = 0;
    // Finds the lid's lower edge at both sides of the screen. The test y > 10 skips the lid's top
    // corners, and the maximum takes the lowest point left at each side.
    for (const auto& p : edge) {
        if (p.x * 23 < 1.01F && p.y * 40 > 10) left_y = std::max(left_y, p.y * 40);
        if (p.x * 23 > 21.99F && p.y * 40 > 10) right_y = std::max(right_y, p.y * 40);
    }
    // A 9 degree tilt across the full 23 units drops the right end by about 3.64 units.
    EXPECT_NEAR(right_y - left_y, 23 * std::tan(9 * 3.14159265F / 180), 0.05F);

    const auto lower =
        build_screen_layers(with([](Params& p) { p.tampa_baixo = 0.56F, p.tampa_curva = 0.42F; }));
    const Box lower_lid = box_of(*first(lower, P::Shade));
    // The lower lid covers 0.56 of the height, so its flat edge lies at (1 - 0.56) * 40 = 17.6 and
    // the top of its curve at 14.66.
    EXPECT_NEAR(lower_lid.y0, 17.6F - 2.94F, 1e-3) << "the edge at 17.6 rises by 2.94 round the pupil";
    EXPECT_NEAR(lower_lid.y1, 40, 1e-4);
}

TEST(ScreenLayersTest, NoiseFollowsItsSeed) {
    const auto greys = noise_greys(0);
    ASSERT_EQ(greys.size(), 920u);
    // Fixed values pin the generator itself: another sequence would still repeat for the same
    // seed, yet change the picture.
    EXPECT_EQ(greys[0], 153);
    EXPECT_EQ(greys[1], 112);
    EXPECT_EQ(greys[2], 54);
    EXPECT_EQ(noise_greys(0), greys) << "the same seed, the same pattern";
    EXPECT_NE(noise_greys(1), greys);

    const auto faint = build_screen_layers(with([](Params& p) { p.chuvisco = 0.12F, p.semente = 0; }));
    std::size_t statics = 0;
    for (const auto& layer : faint) {
        if (layer.paint != P::Static) continue;
        ++statics;
        EXPECT_FLOAT_EQ(layer.opacity, 0.12F);
    }
    EXPECT_EQ(statics, 6u);
    // The greys from 40 to 240 fall into six equal bands, one layer each. The first band's middle
    // is 100 / 6 + 40 = 56.67, or about 0.222 of 255.
    EXPECT_FLOAT_EQ(first(faint, P::Static)->parameter, float((0.5 * 200 / 6 + 40) / 255));
    for (const auto& layer : build_screen_layers(with([](Params& p) { p.chuvisco = 2; }))) {
        if (layer.paint == P::Static) {
            EXPECT_FLOAT_EQ(layer.opacity, 1) << "capped";
        }
    }
}

}  // namespace
}  // namespace ui_kit::mascot
