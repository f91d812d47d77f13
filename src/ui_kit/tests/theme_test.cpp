/*
 * Follows design tokens on their way to the theme on screen: token values become a JSON object in
 * the kit's schema, that object a KitThemeConfig, and install hands a light and a dark one to the
 * kit while storing Tokens as a global. Nothing is applied until an appearance or the stage mode
 * is set. The tests compare exact keys, colours and error texts, so a changed token file or
 * message shows up here. KitTest gives every fixture test fresh globals, so each one that needs
 * installed tokens calls install first.
 */
#include "ui_kit/theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <limits>

#include "theme_fixture.h"

namespace ui_kit {
namespace {

using testing::KitTest;
using tokens::Appearance;
using tokens::Tokens;

// Halves round up, so 10.5 gives 11 and 0.5 gives 1, while 10.4 gives 10. Negative values and NaN
// end at 0, and values too large for the integer end at its maximum, since converting such floats
// directly is undefined in C++.
TEST(KitRadiusTest, RoundsToWholePixelsWithinRange) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    const std::vector<std::pair<float, std::uint64_t>> cases{
        {10.5F, 11}, {10.4F, 10}, {0.5F, 1},     {10.0F, 10},      {-3.0F, 0},
        {-0.4F, 0},  {NAN, 0},    {1e30F, kMax}, {INFINITY, kMax}, {-INFINITY, 0},
    };
    for (const auto& [radius, expected] : cases) EXPECT_EQ(theme::kit_radius(radius), expected) << radius;
}

TEST_F(KitTest, EmbeddedTokensBuildBothKitConfigurations) {
    const DesignTokens tokens = embedded();
    for (const KitMode mode : {KitMode::Light, KitMode::Dark}) {
        auto object = theme::kit_theme_object(tokens, mode);
        ASSERT_TRUE(object) << object.error().display();
        std::vector<std::string> keys;
        for (const auto& [key, value] : object->items()) keys.push_back(key);
        // The vectors are compared in order, so the object must keep its keys in the sequence they
        // were written, not just hold the right set.
        EXPECT_EQ(keys, (std::vector<std::string>{"name", "mode", "font.size", "font.family",
                                                  "mono_font.family", "radius", "radius.lg", "colors"}));
        EXPECT_EQ((*object)["radius"], 10U);
        EXPECT_EQ((*object)["radius.lg"], 16U);
        EXPECT_EQ((*object)["font.size"], 16.0);
        const auto& colors = (*object)["colors"];
        // The count catches a colour key added or dropped by accident; a deliberate change to the
        // key list must change it too.
        EXPECT_EQ(colors.size(), 59U);
        const auto& map = mode == KitMode::Light ? tokens.colors.light : tokens.colors.dark;
        // Several kit keys share one token. These three read `destructive`, those in the next loop
        // `surface-4`, so one edited token moves a whole group of controls.
        for (const char* key : {"danger.background", "button.danger.foreground", "base.red"}) {
            EXPECT_EQ(colors[key], map.at("destructive")) << key;
        }
        for (const char* key :
             {"button.hover.background", "button.active.background", "secondary.hover.background",
              "secondary.active.background", "switch.background"}) {
            EXPECT_EQ(colors[key], map.at("surface-4")) << key;
        }
        EXPECT_EQ(colors["overlay"], map.at("scrim"));

        auto config = theme::build_kit_theme(tokens, mode);
        ASSERT_TRUE(config) << config.error().display();
        EXPECT_EQ(config->name, mode == KitMode::Light ? "Tavix light" : "Tavix dark");
        EXPECT_EQ(config->mode, mode);
        EXPECT_EQ(config->radius, 10U);
        EXPECT_EQ(config->radius_lg, 16U);
        EXPECT_EQ(config->font_family, "Inter");
        EXPECT_EQ(config->mono_font_family, "JetBrains Mono");
        EXPECT_FALSE(config->is_default);
        // The object has no key for the mono font's size (see the key list above), so the kit's
        // default for the mode stays.
        EXPECT_EQ(config->mono_font_size, KitThemeConfig::defaults(mode).mono_font_size);
        // The alpha comes from the `scrim` token and differs by mode: 0x2e is 46 of 255, about 18
        // %, in light, and 0xa6 is 166, about 65 %, in dark.
        EXPECT_EQ(config->color("overlay").alpha(), mode == KitMode::Light ? 0x2e : 0xa6);
        // A kit key the tokens leave out follows the key the kit ties it to.
        EXPECT_EQ(config->color("switch.thumb.background"), config->color("background"));
    }
}

// JSON has no infinity, so an infinite font size is written as null, and from_json takes null as
// not given and keeps the default. The radii pass through the same rounding as above: 10.5 becomes
// 11 and -3 becomes 0.
TEST_F(KitTest, KitObjectEdgeValues) {
    DesignTokens tokens = embedded();
    tokens.font_size = INFINITY;
    tokens.scales.radii.md = 10.5F;
    tokens.scales.radii.lg = -3.0F;
    auto object = theme::kit_theme_object(tokens, KitMode::Light);
    ASSERT_TRUE(object);
    EXPECT_TRUE((*object)["font.size"].is_null());
    EXPECT_EQ((*object)["radius"], 11U);
    EXPECT_EQ((*object)["radius.lg"], 0U);
    auto config = KitThemeConfig::from_json(*object);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->font_size, KitThemeConfig::defaults(KitMode::Light).font_size);
}

// Install is all or nothing: whichever step refuses the tokens, no Tokens global exists afterwards
// and both kit configurations are still the defaults.
TEST_F(KitTest, InstallFailuresChangeNothing) {
    // The cases also fix the order of the checks. With `ring` gone from both maps the light one is
    // named, so light is looked at first. A bad `card` is reported under the kit key that uses it.
    // `brand-soft` is refused only by the token build, and even then the kit must not have
    // received its configurations.
    const std::vector<testing::BrokenTokens> cases{
        {"dark map without ring", [](DesignTokens& t) { t.colors.dark.erase("ring"); },
         "token `ring` is missing from the dark colors"},
        {"ring missing from both",
         [](DesignTokens& t) { t.colors.dark.erase("ring"), t.colors.light.erase("ring"); },
         "token `ring` is missing from the light colors"},
        {"kit refuses a colour", [](DesignTokens& t) { t.colors.light["card"] = "cream"; },
         "the token theme does not match Tavix Kit's schema: `colors.group_box.background`: `cream` is not a "
         "colour: a colour begins with \"#\""},
        {"tokens refuse a colour only they read", [](DesignTokens& t) { t.colors.dark["brand-soft"] = "#1"; },
         "dark colors: token `brand-soft` is not a color: #1: a colour has 3, 4, 6 or 8 hexadecimal digits, "
         "not 1"},
    };
    for (const auto& c : cases) {
        const DesignTokens tokens = c.applied_to(embedded());
        auto installed = theme::install(tokens);
        ASSERT_FALSE(installed) << c.what;
        EXPECT_EQ(installed.error().display(), c.display) << c.what;
        EXPECT_EQ(framework::try_global<Tokens>(), nullptr) << c.what;
        EXPECT_TRUE(kit().config(KitMode::Light).is_default) << c.what;
        EXPECT_TRUE(kit().config(KitMode::Dark).is_default) << c.what;
    }
}

// Install only stores: the kit holds the new dark configuration while the applied one is still the
// default. The first set_appearance applies it and also fills the application palette.
TEST_F(KitTest, InstallHandsTheConfigurationsOverWithoutApplyingThem) {
    ASSERT_TRUE(theme::install(embedded()));
    const Tokens& tokens = Tokens::get();
    EXPECT_EQ(tokens.appearance(), Appearance::System);
    EXPECT_FALSE(tokens.stage_mode());
    EXPECT_EQ(kit().config(KitMode::Dark).name, "Tavix dark");
    EXPECT_TRUE(kit().applied().is_default);

    theme::set_appearance(Appearance::Dark);
    EXPECT_EQ(kit().applied().name, "Tavix dark");
    // Stock controls get the same colours through the application palette.
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Window), QColor(0x0d, 0x0c, 0x09));
    EXPECT_EQ(QGuiApplication::palette().color(QPalette::Highlight), QColor(0xff, 0xd7, 0x00));
}

TEST_F(KitTest, StageModeOutranksTheAppearanceAndGivesItBack) {
    ASSERT_TRUE(theme::install(embedded()));
    int tokens_changes = 0;
    int kit_changes = 0;
    auto watch_tokens = framework::observe(Tokens::get(), [&] { ++tokens_changes; });
    auto watch_kit = framework::observe(kit(), [&] { ++kit_changes; });

    struct Step {
        const char* what;
        std::function<void()> act;
        KitMode shown;
        bool stage_palette;
    };
    auto& tokens = Tokens::get();
    // What the Shell's observer does when the system appearance changes under "system".
    const auto system_turns = [this](bool dark) {
        // The inner lambda copies `dark`, because it runs from the step list long after
        // system_turns has returned.
        return [this, dark] {
            system_->set_dark(dark);
            theme::set_appearance(Appearance::System);
        };
    };
    // The steps build on each other, so their order matters. The desktop turning light under stage
    // mode changes nothing on screen, and only the later stage-off step reveals it. In the same
    // way the two preferences stored under stage mode stay hidden until it ends, and then the last
    // one, light, shows.
    const std::vector<Step> steps{
        {"system, dark desktop", system_turns(true), KitMode::Dark, false},
        {"stage on", [] { theme::set_stage_mode(true); }, KitMode::Dark, true},
        {"desktop turns light under stage", system_turns(false), KitMode::Dark, true},
        {"stage off shows the system's light", [] { theme::set_stage_mode(false); }, KitMode::Light, false},
        {"light preference", [] { theme::set_appearance(Appearance::Light); }, KitMode::Light, false},
        {"stage on over light", [] { theme::set_stage_mode(true); }, KitMode::Dark, true},
        {"dark preference stored under stage", [] { theme::set_appearance(Appearance::Dark); }, KitMode::Dark,
         true},
        {"light preference stored under stage", [] { theme::set_appearance(Appearance::Light); },
         KitMode::Dark, true},
        {"stage off shows light", [] { theme::set_stage_mode(false); }, KitMode::Light, false},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(kit().mode(), step.shown) << step.what;
        // The addresses are compared, not the colours: the dark mode is shown both with and
        // without stage mode, so the mode alone could not tell which palette is in use.
        EXPECT_EQ(&Tokens::colors() == &tokens.stage(), step.stage_palette) << step.what;
    }
    EXPECT_EQ(tokens.appearance(), Appearance::Light);

    theme::set_stage_mode(true);
    // The counts are taken with stage mode already on, so whatever is added after this comes from
    // the repeated calls alone.
    const int tokens_before = tokens_changes;
    const int kit_before = kit_changes;
    theme::set_stage_mode(true);
    EXPECT_EQ(tokens_changes, tokens_before) << "a second stage-mode on stores nothing";
    EXPECT_EQ(kit_changes, kit_before) << "and applies nothing";

    theme::set_appearance(Appearance::Dark);
    theme::set_appearance(Appearance::Dark);
    // Both calls pass the same value and each still notifies, hence 2 more. Stage mode, by
    // contrast, skips a value it already has.
    EXPECT_EQ(tokens_changes, tokens_before + 2) << "the appearance is stored every time";
}

TEST_F(KitTest, KitSchemaRefusesWrongTypes) {
    using Json = nlohmann::ordered_json;
    // Each object has one fault, and the message must name the key at fault. A missing mode gives
    // the same text as an unknown one, and -1 is refused because a radius must be unsigned.
    const std::vector<std::pair<Json, std::string>> cases{
        {Json::array(), "`(theme)`: expected an object, found array"},
        {Json{{"name", "x"}}, "`mode`: expected \"light\" or \"dark\""},
        {Json{{"name", "x"}, {"mode", "dim"}}, "`mode`: expected \"light\" or \"dark\""},
        {Json{{"mode", "dark"}}, "`name` is missing"},
        {Json{{"name", "x"}, {"mode", "dark"}, {"radius", -1}},
         "`radius`: expected an unsigned integer, found number"},
        {Json{{"name", "x"}, {"mode", "dark"}, {"font.size", "big"}},
         "`font.size`: expected a number, found string"},
        {Json{{"name", "x"}, {"mode", "dark"}, {"shadow", 1}}, "`shadow`: expected a boolean, found number"},
        {Json{{"name", "x"}, {"mode", "dark"}, {"colors", {{"ring", 3}}}},
         "`colors.ring`: expected a colour text, found number"},
    };
    for (const auto& [object, display] : cases) {
        auto config = KitThemeConfig::from_json(object);
        ASSERT_FALSE(config) << object.dump();
        EXPECT_EQ(config.error().display(), display);
    }
    // Null counts as absent, so the radius stays at the default. An unknown colour key is ignored
    // even though its value is a number, which a known key such as `ring` would refuse.
    auto lenient = KitThemeConfig::from_json(Json{{"name", "x"},
                                                  {"mode", "dark"},
                                                  {"radius", nullptr},
                                                  {"colors", {{"unknown.key", 1}, {"ring", "#fff"}}}});
    ASSERT_TRUE(lenient) << lenient.error().display();
    EXPECT_EQ(lenient->radius, KitThemeConfig::defaults(KitMode::Dark).radius);
    EXPECT_EQ(lenient->color("ring"), QColor(255, 255, 255));
}

}  // namespace
}  // namespace ui_kit
