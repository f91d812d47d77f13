/*
 * Checks the picture of the mascot's two screens and the cache in front of it. image_for turns the
 * input, box and scale into a key and draws again only when that key differs from the last one;
 * draws() makes this visible to the tests. The fixture fills the input with the dark palette and
 * the first bust geometry, and each test then changes one thing at a time. Boxes that are empty or
 * too large give no picture, and that answer is cached as well.
 */
#include "ui_kit/mascot/screens_state.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include "framework/globals.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::mascot {
namespace {

// The braces fill ScreensColors by position, so this order must follow the order of its fields.
ScreensColors colors_of(const tokens::TokenColors& c) {
    return {c.stage_mark, c.stage_mark_pupil, c.mark_shade, c.stage_text};
}

// The test library builds a new fixture for each test, so each one starts with an empty cache and
// a draw count of its own.
class ScreensStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto tokens = tokens::build_tokens(read_embedded_design_tokens());
        // A fatal failure here keeps the test body from running, so the palettes are read only
        // from tokens that were built.
        ASSERT_TRUE(tokens);
        palette_ = (*tokens)->dark();
        light_ = (*tokens)->light();
        input_.colors = colors_of(palette_);
        input_.bust = *bust_geometry()[0];
    }

    tokens::TokenColors palette_;
    tokens::TokenColors light_;
    ScreensInput input_;
    ScreensState state_;
};

TEST_F(ScreensStateTest, PaintsTheLitPupilOnBothScreensAndNothingElsewhere) {
    const auto& image = state_.image_for(input_, QRectF(0, 0, 192, 192), 1);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->size(), QSize(192, 192));
    const QImage straight = image->convertToFormat(QImage::Format_ARGB32);
    for (const Quad& q : input_.bust.telas) {
        // The pupil's rest point (14.5, 13.5) of the 23 by 40 screen, through the bilinear map.
        const double u = 14.5 / 23;
        const double v = 13.5 / 40;
        // Each corner is weighted by its closeness to (u, v), with corners running round the quad
        // from (0, 0) over (1, 0) and (1, 1) to (0, 1). Here u is about 0.63 and v 0.3375, so the
        // weights are about 0.245, 0.418, 0.213 and 0.125, which add up to 1.
        const double x =
            (1 - u) * (1 - v) * q[0].x + u * (1 - v) * q[1].x + u * v * q[2].x + (1 - u) * v * q[3].x;
        const double y =
            (1 - u) * (1 - v) * q[0].y + u * (1 - v) * q[1].y + u * v * q[2].y + (1 - u) * v * q[3].y;
        EXPECT_EQ(straight.pixelColor(int(x), int(y)).rgb(), palette_.stage_mark.rgb());
    }
    EXPECT_EQ(straight.pixelColor(5, 5).alpha(), 0) << "outside the screens the picture is clear";
    EXPECT_EQ(straight.pixelColor(96, 180).alpha(), 0);
}

TEST_F(ScreensStateTest, TheCacheKeepsAPictureUntilWhatItShowsChanges) {
    const QRectF box(0, 0, 112, 112);
    input_.channels.brilho = 0.5F;
    (void)state_.image_for(input_, box, 1);
    EXPECT_EQ(state_.draws(), 1u);

    // 0.5 * 1024 is 512 and 0.5004 * 1024 is about 512.4, which rounds to 512 as well.
    input_.channels.brilho = 0.5004F;  // the same step of 1/1024
    (void)state_.image_for(input_, box, 1);
    EXPECT_EQ(state_.draws(), 1u);

    input_.colors = colors_of(light_);  // the light palette gives the four roles the same values
    (void)state_.image_for(input_, box, 1);
    EXPECT_EQ(state_.draws(), 1u);

    (void)state_.image_for(input_, box, 2);
    EXPECT_EQ(state_.draws(), 2u) << "another scale";
    // Asks with an unchanged key, so the count is still 2 when the colour changes below. The width
    // is 112 * 2.
    EXPECT_EQ(state_.image_for(input_, box, 2)->width(), 224);

    input_.colors.lit = QColor("#ff0000");
    (void)state_.image_for(input_, box, 2);
    EXPECT_EQ(state_.draws(), 3u) << "another colour";

    input_.channels.brilho = 0.6F;
    (void)state_.image_for(input_, box, 2);
    EXPECT_EQ(state_.draws(), 4u);

    (void)state_.image_for(input_, QRectF(0, 0, 113, 112), 2);
    EXPECT_EQ(state_.draws(), 5u) << "another size";
}

TEST_F(ScreensStateTest, NoPictureForAnEmptyOrOversizedBox) {
    EXPECT_FALSE(state_.image_for(input_, QRectF(0, 0, 0, 112), 1));
    EXPECT_FALSE(state_.image_for(input_, QRectF(10, 10, 112, -5), 1));
    EXPECT_FALSE(state_.image_for(input_, QRectF(0, 0, 5000, 5000), 1)) << "beyond 4096 a side";
    // The limit applies after scaling: 3000 * 2 = 6000 pixels is too high, though the box itself
    // would fit at scale 1.
    EXPECT_FALSE(state_.image_for(input_, QRectF(0, 0, 100, 3000), 2));
    const auto draws = state_.draws();
    EXPECT_FALSE(state_.image_for(input_, QRectF(0, 0, 100, 3000), 2)) << "the absence is cached";
    EXPECT_EQ(state_.draws(), draws);
    // Exactly 4096 is still allowed.
    EXPECT_TRUE(state_.image_for(input_, QRectF(0, 0, 4096, 10), 1));
}

TEST_F(ScreensStateTest, KeyQuantisesChannelsToStepsOf1024th) {
    Params p;
    p.tampa = 0.5F;
    p.crt = std::numeric_limits<float>::quiet_NaN();
    p.fase = 1e30F;
    p.pupila_x = -0.00048828125F;  // half a step: away from zero
    input_.channels = p;
    const auto key = ScreensKey::of(input_, 10, 10, 1);
    // The indexes follow the key's own channel order, so reordering the channels there means
    // changing them here. Not a number becomes 0, a value too large for 32 bits stops at the
    // maximum, and -0.00048828125 * 1024 = -0.5 rounds to -1.
    EXPECT_EQ(key.channels[0], 512);
    EXPECT_EQ(key.channels[10], 0);
    EXPECT_EQ(key.channels[7], std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(key.channels[4], -1);
}

}  // namespace
}  // namespace ui_kit::mascot
