/*
 * Covers the path from colour text and curve points to a finished Tokens object, and then the
 * choice of palette at run time. The parsers are tested alone first; build_tokens is then run on
 * the embedded file and on copies broken in one way each. The last tests go through the global
 * Tokens, which exists only after theme::install, and show that stage mode outranks the kit's
 * mode. Expected colours and durations are those of the embedded file, so editing it means editing
 * these values.
 */
#include "ui_kit/tokens.h"

#include <gtest/gtest.h>

#include <cmath>

#include "theme_fixture.h"
#include "ui_kit/color.h"
#include "ui_kit/theme.h"

namespace ui_kit {
namespace {

using testing::KitTest;
using tokens::build_tokens;
using tokens::Tokens;

// Alpha comes last, whereas Qt's own eight-digit form puts it first, so QColor's text reader would
// give other colours here. In the short forms each digit is doubled: `#ABC` is aa, bb, cc with
// full alpha, and the 8 ending `#abc8` becomes 0x88.
TEST(ColorTest, ReadsHexInRedGreenBlueAlphaOrder) {
    struct Case {
        const char* text;
        int r, g, b, a;
    };
    for (const Case& c : std::vector<Case>{{"#b83c0038", 0xb8, 0x3c, 0x00, 0x38},
                                           {"#ffffff", 255, 255, 255, 255},
                                           {"#ABC", 0xaa, 0xbb, 0xcc, 255},
                                           {"#abc8", 0xaa, 0xbb, 0xcc, 0x88},
                                           {"#00000000", 0, 0, 0, 0}}) {
        auto color = parse_color(c.text);
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(std::vector<int>({color->red(), color->green(), color->blue(), color->alpha()}),
                  std::vector<int>({c.r, c.g, c.b, c.a}))
            << c.text;
    }
    // Refused are a missing `#`, lengths of 0, 5 and 7 digits, a non-hex digit at the start or the
    // end, and colour names.
    for (const char* bad : {"", "ffffff", "#", "#12345", "#1234567", "#gg0000", "#ff00zz", "red"}) {
        EXPECT_FALSE(parse_color(bad)) << bad;
    }
}

TEST(CubicBezierTest, RefusesControlPointsOutsideTheTimeRange) {
    for (const auto& points : std::vector<std::array<float, 4>>{
             {1.2F, 0, 0.5F, 1}, {0, 0, -0.1F, 1}, {NAN, 0, 0.5F, 1}, {0, INFINITY, 0.5F, 1}}) {
        auto curve = CubicBezier::create(points[0], points[1], points[2], points[3]);
        ASSERT_FALSE(curve);
        EXPECT_EQ(curve.error().text,
                  "cubic Bézier control points must be finite and x must be within 0..=1");
    }
    EXPECT_TRUE(CubicBezier::create(0.34F, 1.42F, 0.42F, 1));
    // Only x is bounded, and 0 and 1 themselves are allowed; y may lie far outside, which lets a
    // curve overshoot.
    EXPECT_TRUE(CubicBezier::create(0, -5, 1, 5));
}

// The progress is the curve's x, not its parameter, so value_at has to find the point with that x
// before it can give y. At 0.6 the result is about 1.051: the y of 1.42 carries the curve past its
// end value before it settles at 1.
TEST(CubicBezierTest, SnapFollowsTheCurveAndQtAnimationsAgree) {
    const auto snap = *CubicBezier::create(0.34F, 1.42F, 0.42F, 1);
    // y where x equals the progress, from the curve's definition solved with exact fractions.
    const std::vector<std::pair<double, double>> points{{0.25, 0.828985445}, {0.6, 1.051298073}};
    const QEasingCurve qt = snap.easing_curve();
    for (const auto& [progress, expected] : points) {
        EXPECT_NEAR(snap.value_at(progress), expected, 1e-4) << progress;
        EXPECT_NEAR(qt.valueForProgress(progress), expected, 1e-4) << progress;
    }
    // The ends must be exact, without the tolerance used above, so that an animation starts and
    // stops on its very values.
    EXPECT_DOUBLE_EQ(snap.value_at(0), 0);
    EXPECT_DOUBLE_EQ(snap.value_at(1), 1);
}

TEST_F(KitTest, BuildsThePalettesAndMotionOfTheEmbeddedFile) {
    auto built = build_tokens(embedded());
    ASSERT_TRUE(built) << built.error().display();
    const Tokens& tokens = **built;
    const auto& dark = tokens.dark();
    const auto& stage = tokens.stage();

    EXPECT_EQ(tokens.light().background, QColor(0xf9, 0xf8, 0xf4));
    EXPECT_EQ(tokens.light().live_glow, QColor(0xb8, 0x3c, 0x00, 0x38));
    EXPECT_EQ(dark.avatars[2].foreground, QColor(0xa7, 0x9a, 0xe8));
    EXPECT_EQ(stage.surface_1, QColor(0x09, 0x08, 0x06));
    EXPECT_EQ(stage.surface_1, dark.stage);
    // QColor::rgb() leaves the alpha out, so the colour and its 45 % opacity are checked apart,
    // the latter with room for rounding.
    EXPECT_EQ(stage.border.rgb(), QColor(0x2c, 0x29, 0x23).rgb());
    EXPECT_NEAR(stage.border.alphaF(), 0.45, 1e-3);
    EXPECT_EQ(stage.border_strong.rgb(), QColor(0x3f, 0x3b, 0x33).rgb());
    EXPECT_NEAR(stage.border_strong.alphaF(), 0.45, 1e-3);
    int differing = 0;
    std::vector<QColor> dark_roles;
    dark.for_each_role([&](std::string_view, const QColor& c) { dark_roles.push_back(c); });
    std::size_t i = 0;
    // Roles are paired by position, which relies on for_each_role visiting both palettes in the
    // same order. The final `i` is the number of roles, and 3 of the 51 may differ from dark.
    stage.for_each_role(
        [&](std::string_view, const QColor& c) { differing += c != dark_roles[i++] ? 1 : 0; });
    EXPECT_EQ(i, 51U);
    EXPECT_EQ(differing, 3);

    EXPECT_EQ(tokens.durations().fast.count(), 150);
    EXPECT_EQ(tokens.durations().light.count(), 520);
    EXPECT_EQ(tokens.easings().in_out_quart, *CubicBezier::create(0.65F, 0, 0.35F, 1));
    EXPECT_EQ(tokens.fonts().display, "Bricolage Grotesque");
    EXPECT_EQ(tokens.shadows().xl.spread, -8.0F);
    EXPECT_EQ(tokens.appearance(), tokens::Appearance::System);
    EXPECT_FALSE(tokens.stage_mode());
}

// When several things are wrong, the first one met is reported. A role missing from both maps is
// blamed on the dark one, unlike in install, where the kit's check names light first; with no
// durations at all `fast` is named.
TEST_F(KitTest, BuildReportsTheFirstFailureInItsOrder) {
    const std::vector<testing::BrokenTokens> cases{
        {"role absent from both maps",
         [](DesignTokens& t) { t.colors.light.erase("brand"), t.colors.dark.erase("brand"); },
         "dark colors: token `brand` is missing"},
        {"light role broken", [](DesignTokens& t) { t.colors.light["scrim"] = "#12"; },
         "light colors: token `scrim` is not a color: #12: a colour has 3, 4, 6 or 8 hexadecimal digits, not "
         "2"},
        {"dark role not hex", [](DesignTokens& t) { t.colors.dark["live"] = "#gghhii"; },
         "dark colors: token `live` is not a color: #gghhii: `g` is no hexadecimal digit"},
        {"fourth avatar foreground", [](DesignTokens& t) { t.colors.dark.erase("avatar-4-foreground"); },
         "dark colors: token `avatar-4-foreground` is missing"},
        {"no durations", [](DesignTokens& t) { t.scales.motion.durations.clear(); },
         "duration `fast` is missing"},
        {"no blink easing", [](DesignTokens& t) { t.scales.motion.easings.erase("blink"); },
         "easing `blink` is missing"},
        {"snap with x1 1.2", [](DesignTokens& t) { t.scales.motion.easings["snap"][0] = 1.2F; },
         "easing `snap`: cubic Bézier control points must be finite and x must be within 0..=1"},
    };
    for (const auto& c : cases) {
        const DesignTokens tokens = c.applied_to(embedded());
        auto built = build_tokens(tokens);
        ASSERT_FALSE(built) << c.what;
        EXPECT_EQ(built.error().display(), c.display) << c.what;
    }
    // A key that is no role is never parsed, so even a value that is no colour does no harm.
    DesignTokens extra = embedded();
    extra.colors.dark["not-a-role"] = "no colour at all";
    EXPECT_TRUE(build_tokens(extra));
}

TEST_F(KitTest, ColorsAreTheStagePaletteInStageModeElseTheKitsMode) {
    ASSERT_TRUE(theme::install(embedded()));
    Tokens& tokens = Tokens::get();
    kit().change_mode(KitMode::Light);
    // Addresses are compared to prove which palette is returned, even where two palettes share
    // most of their colours.
    EXPECT_EQ(&Tokens::colors(), &tokens.light());
    kit().change_mode(KitMode::Dark);
    EXPECT_EQ(&Tokens::colors(), &tokens.dark());
    theme::set_appearance(tokens::Appearance::Light);
    theme::set_stage_mode(true);
    EXPECT_EQ(&Tokens::colors(), &tokens.stage());
    // Changing the kit's mode directly while stage mode is on must not bring the light palette
    // back.
    kit().change_mode(KitMode::Light);
    EXPECT_EQ(&Tokens::colors(), &tokens.stage());
}

// A plain TEST without the KitTest fixture, since it needs a process in which nothing was
// installed. Both calls must end it with code 101 and the message on stderr.
TEST(TokensDeathTest, ColorsBeforeTheInstallEndTheProgram) {
    // The threadsafe style starts the test program anew for the child instead of only forking,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(Tokens::colors(), ::testing::ExitedWithCode(101),
                "ui_kit::theme::install runs before any view renders");
    EXPECT_EXIT(theme::set_stage_mode(true), ::testing::ExitedWithCode(101),
                "ui_kit::theme::install runs before any view renders");
}

}  // namespace
}  // namespace ui_kit
