/*
 * Checks DesignTokens::parse in three ways: the embedded file must give the listed values, broken
 * documents must give an exact message, and unusual but valid ones must be accepted. The broken
 * and unusual documents are built from Parts, a small valid document kept as one string per field,
 * so a case changes only what it is about. In the text the radii, fonts, motion and shadows stand
 * beside the name at the top level, though the parsed result groups them under `scales`.
 */
#include "ui_kit/design_tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ui_kit {
namespace {

// Pins the embedded values, so a change to the design file has to be repeated here.
TEST(DesignTokensTest, EmbeddedFileHoldsTheListedValues) {
    const std::string_view text = embedded_design_tokens_text();
    ASSERT_FALSE(text.empty());
    // The text must end with a line break; back() relies on the emptiness check above.
    EXPECT_EQ(text.back(), '\n');
    auto tokens = DesignTokens::parse(text);
    ASSERT_TRUE(tokens) << tokens.error().display();

    EXPECT_EQ(tokens->name, "Tavix");
    EXPECT_EQ(tokens->radius, 10.0F);
    EXPECT_EQ(tokens->font_size, 16.0F);
    const auto& radii = tokens->scales.radii;
    EXPECT_EQ(std::vector<float>({radii.xs, radii.sm, radii.md, radii.plate, radii.lg, radii.xl}),
              std::vector<float>({4, 6, 10, 12, 16, 24}));
    EXPECT_EQ(tokens->scales.fonts.sans, "Inter");
    EXPECT_EQ(tokens->scales.fonts.display, "Bricolage Grotesque");
    EXPECT_EQ(tokens->scales.fonts.mono, "JetBrains Mono");
    // Whole maps are compared, so an added or renamed duration fails as well as a changed one.
    EXPECT_EQ(tokens->scales.motion.durations,
              (std::map<std::string, std::uint64_t>{
                  {"fast", 150}, {"base", 200}, {"slow", 250}, {"blink", 260}, {"light", 520}}));
    // The floats are compared exactly: parsing 0.16 must round to the same float as the literal
    // 0.16F. The second and fourth numbers may pass 1, as the 1.42 of "snap" does.
    EXPECT_EQ(tokens->scales.motion.easings,
              (std::map<std::string, std::array<float, 4>>{{"out-expo", {0.16F, 1, 0.3F, 1}},
                                                           {"in-out-quart", {0.65F, 0, 0.35F, 1}},
                                                           {"snap", {0.34F, 1.42F, 0.42F, 1}},
                                                           {"blink", {0.45F, 0, 0.2F, 1}}}));
    const auto& shadows = tokens->scales.shadows;
    // Puts an elevation in the order y, blur, spread, so that one comparison covers all three.
    const auto triple = [](const ElevationTokens& e) { return std::vector<float>{e.y, e.blur, e.spread}; };
    EXPECT_EQ(triple(shadows.sm), std::vector<float>({2, 8, -2}));
    EXPECT_EQ(triple(shadows.md), std::vector<float>({6, 18, -4}));
    EXPECT_EQ(triple(shadows.lg), std::vector<float>({10, 28, -6}));
    EXPECT_EQ(triple(shadows.xl), std::vector<float>({24, 60, -8}));

    const auto& light = tokens->colors.light;
    const auto& dark = tokens->colors.dark;
    ASSERT_EQ(light.size(), 85U);
    ASSERT_EQ(dark.size(), 85U);
    // With equal sizes, finding each light role in dark proves that both modes have the same
    // roles; neither can hold one the other lacks.
    for (const auto& [role, value] : light) EXPECT_TRUE(dark.contains(role)) << role;
    // A few roles stand for the 85. Values are compared as the text in the file, so a change of
    // case or of digit count would fail even if the colour stayed the same.
    const std::vector<std::tuple<std::string, std::string, std::string>> samples{
        {"background", "#f9f8f4", "#0d0c09"},    {"primary", "#16140e", "#ffd700"},
        {"chart-5", "#5546a8", "#a79ae8"},       {"surface-1", "#ffffff", "#14120f"},
        {"live-glow", "#b83c0038", "#ff7d4447"}, {"scrollbar", "#00000000", "#00000000"},
        {"scrim", "#15130d2e", "#000000a6"},     {"avatar-4-foreground", "#a34766", "#de9bb4"},
        {"stage", "#14120e", "#090806"},         {"stage-live-soft", "#491c08", "#491c08"},
    };
    for (const auto& [role, light_value, dark_value] : samples) {
        EXPECT_EQ(light.at(role), light_value) << role;
        EXPECT_EQ(dark.at(role), dark_value) << role;
    }
}

// A small valid document whose parts a case replaces or drops.
struct Parts {
    std::string name = R"("name": "T")";
    std::string radius = R"("radius": 10)";
    std::string font_size = R"("font_size": 16)";
    std::string colors = R"("colors": {"light": {}, "dark": {}})";
    std::string radii = R"("radii": {"xs": 1, "sm": 2, "md": 3, "plate": 4, "lg": 5, "xl": 6})";
    std::string fonts = R"("fonts": {"sans": "a", "display": "b", "mono": "c"})";
    std::string motion = R"("motion": {"durations": {}, "easings": {}})";
    std::string shadows =
        R"("shadows": {"sm": {"y": 1, "blur": 2, "spread": 3}, "md": {"y": 1, "blur": 2, "spread": 3},)"
        R"( "lg": {"y": 1, "blur": 2, "spread": 3}, "xl": {"y": 1, "blur": 2, "spread": 3}})";
    // Written before the other fields, so a repeat placed here is met first and the regular field
    // becomes the duplicate.
    std::string extra;
    // Goes behind the closing brace, to test what may follow the document.
    std::string after;

    // Joins the parts in a fixed order, which the cases about the first problem depend on. A
    // cleared part vanishes with its comma: without a name the text begins {"radius": 10,
    // "font_size": 16.
    [[nodiscard]] std::string text() const {
        std::string out = "{";
        for (const auto* part :
             {&extra, &name, &radius, &font_size, &colors, &radii, &fonts, &motion, &shadows}) {
            if (part->empty()) continue;
            // A size above 1 means something already follows the opening brace, so a comma is due.
            if (out.size() > 1) out += ", ";
            out += *part;
        }
        return out + "}" + after;
    }
};

// Edits a fresh copy of the valid document, so cases cannot affect one another. It takes a plain
// function pointer, so the lambdas passed in cannot capture anything.
Parts with(void (*edit)(Parts&)) {
    Parts parts;
    edit(parts);
    return parts;
}

// Cases with two faults fix which one is reported. A missing name or font_size wins over radii of
// the wrong type, even though the radii are there to be read; of two missing groups, radii comes
// before shadows. The messages are compared whole, so their wording is part of what is tested.
TEST(DesignTokensTest, ReportsTheFirstProblemInReadingOrder) {
    struct Case {
        const char* what;
        Parts parts;
        const char* message;
    };
    const std::vector<Case> cases{
        {"missing name, radii a string",
         with([](Parts& p) { p.name.clear(), p.radii = R"("radii": "big")"; }), "missing field `name`"},
        {"missing name and shadows", with([](Parts& p) { p.name.clear(), p.shadows.clear(); }),
         "missing field `name`"},
        {"missing font_size, radii a string",
         with([](Parts& p) { p.font_size.clear(), p.radii = R"("radii": "big")"; }),
         "missing field `font_size`"},
        {"radii a string", with([](Parts& p) { p.radii = R"("radii": "big")"; }),
         "invalid type: string \"big\", expected struct RadiiTokens"},
        {"missing shadows", with([](Parts& p) { p.shadows.clear(); }), "missing field `shadows`"},
        {"missing radii and shadows", with([](Parts& p) { p.radii.clear(), p.shadows.clear(); }),
         "missing field `radii`"},
        {"second name", with([](Parts& p) { p.extra = R"("name": "U")"; }), "duplicate field `name`"},
        {"second radii", with([](Parts& p) { p.extra = p.radii; }), "duplicate field `radii`"},
        {"radius a string", with([](Parts& p) { p.radius = R"("radius": "10")"; }),
         "invalid type: string \"10\", expected f32"},
        {"colors a string", with([](Parts& p) { p.colors = R"("colors": "x")"; }),
         "invalid type: string \"x\", expected struct ModeColors"},
        {"light a number", with([](Parts& p) { p.colors = R"("colors": {"light": 1, "dark": {}})"; }),
         "invalid type: integer `1`, expected a map"},
        {"colour a number", with([](Parts& p) { p.colors = R"("colors": {"light": {"a": 1}, "dark": {}})"; }),
         "invalid type: integer `1`, expected a string"},
        {"dark missing", with([](Parts& p) { p.colors = R"("colors": {"light": {}})"; }),
         "missing field `dark`"},
        {"easing of three",
         with([](Parts& p) { p.motion = R"("motion": {"durations": {}, "easings": {"e": [1, 2, 3]}})"; }),
         "invalid length 3, expected an array of length 4"},
        {"easing of five", with([](Parts& p) {
             // Too many numbers are worded differently from too few: the case of three above names
             // the array's length, this one the elements in sequence.
             p.motion = R"("motion": {"durations": {}, "easings": {"e": [0, 0, 1, 1, 2]}})";
         }),
         "invalid length 5, expected 4 elements in sequence"},
        {"easing a number",
         with([](Parts& p) { p.motion = R"("motion": {"durations": {}, "easings": {"e": 1}})"; }),
         "invalid type: integer `1`, expected an array of length 4"},
        {"duration 150.5",
         with([](Parts& p) { p.motion = R"("motion": {"durations": {"d": 150.5}, "easings": {}})"; }),
         "invalid type: floating point `150.5`, expected u64"},
        {"duration -1",
         with([](Parts& p) { p.motion = R"("motion": {"durations": {"d": -1}, "easings": {}})"; }),
         "invalid value: integer `-1`, expected u64"},
        {"elevation a number",
         with([](Parts& p) { p.shadows = R"("shadows": {"sm": 1, "md": {}, "lg": {}, "xl": {}})"; }),
         "invalid type: integer `1`, expected struct ElevationTokens"},
        {"font a number",
         with([](Parts& p) { p.fonts = R"("fonts": {"sans": 1, "display": "b", "mono": "c"})"; }),
         "invalid type: integer `1`, expected a string"},
        {"trailing text", with([](Parts& p) { p.after = " \n x"; }), "trailing characters"},
    };
    for (const auto& c : cases) {
        auto parsed = DesignTokens::parse(c.parts.text());
        // Has to stop the test here, as error() may not be asked of a parse that succeeded.
        ASSERT_FALSE(parsed) << c.what;
        EXPECT_EQ(parsed.error().message, c.message) << c.what;
        // Lines count from 1, so 0 would mean an error without a position.
        EXPECT_GT(parsed.error().line, 0U) << c.what;
    }
    // Both are valid JSON but not objects. Only the end of the message is checked, since its start
    // depends on the kind of value found.
    for (const char* text : {"[]", R"("tokens")"}) {
        auto parsed = DesignTokens::parse(text);
        ASSERT_FALSE(parsed);
        EXPECT_TRUE(parsed.error().message.ends_with(", expected struct DesignTokens"))
            << parsed.error().message;
    }
}

TEST(DesignTokensTest, AcceptsWhatTheFormatAllows) {
    Parts parts;
    // Unknown keys are skipped whatever they hold, nested arrays, objects and null included; the
    // same goes for those inside colors, radii, fonts and motion below.
    parts.extra = R"("$comment": "note", "other": [1, {"x": null}])";
    // Numbers are not checked for range: a negative radius is accepted and kept.
    parts.radius = R"("radius": -3.5)";
    // A key repeated inside a map is no error, unlike a repeated field such as name: the last one
    // wins, so "a" ends as #222222. Colour texts are not checked either, so "not a colour" is kept
    // as it is.
    parts.colors =
        R"("colors": {"light": {"a": "#111111", "b": "not a colour", "a": "#222222"}, "dark": {}, "x": 1})";
    // A number written 10.0 is fine for a float field, while the durations refuse a fraction such
    // as 150.5.
    parts.radii = R"("radii": {"xs": 1, "sm": 2, "md": 10.0, "plate": 4, "lg": 5, "xl": 6, "$comment": "r"})";
    parts.fonts = R"("fonts": {"sans": "a", "display": "b", "mono": "c", "more": "d"})";
    // The last of the repeated keys wins here too: "d" goes from 0 to 2, and the second "s"
    // replaces the first whole, with numbers below 0 and above 1 allowed.
    parts.motion =
        R"("motion": {"durations": {"d": 0, "e": 1, "d": 2}, "easings": {"s": [0, 0, 1, 1], "s": [0.5, 2, 0.5, -1]},)"
        R"( "note": true})";
    // Blank space may follow the document; the x after it is what the trailing text case above is
    // refused for.
    parts.after = " \t\r\n";
    auto parsed = DesignTokens::parse(parts.text());
    ASSERT_TRUE(parsed) << parsed.error().display();
    EXPECT_EQ(parsed->radius, -3.5F);
    EXPECT_EQ(parsed->scales.radii.md, 10.0F);
    EXPECT_EQ(parsed->colors.light, (ColorMap{{"a", "#222222"}, {"b", "not a colour"}}));
    EXPECT_TRUE(parsed->colors.dark.empty());
    EXPECT_EQ(parsed->scales.motion.durations, (std::map<std::string, std::uint64_t>{{"d", 2}, {"e", 1}}));
    EXPECT_EQ(parsed->scales.motion.easings.at("s"), (std::array<float, 4>{0.5F, 2, 0.5F, -1}));
}

}  // namespace
}  // namespace ui_kit
