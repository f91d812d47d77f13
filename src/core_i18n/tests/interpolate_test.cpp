/*
 * Pins down how placeholders in a text are found, filled and isolated, and where the filled text
 * is cut in two. Most cases are rows of a table run through one helper, so a failure shows the
 * row's name. The cut is tested separately, and each of its rows is also checked against plain
 * interpolation, which keeps the two functions in step.
 */
#include "core_i18n/interpolate.h"

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace core_i18n {
namespace {

#define FSI "\u2068"
#define PDI "\u2069"

struct Case {
    std::string_view name;
    std::string_view text;
    std::vector<Argument> arguments;
    std::string_view expected;
};

// Takes a span so that tables of different lengths share one loop.
void expect_fills(std::span<const Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(interpolate(c.text, c.arguments), c.expected) << c.name;
    }
}

TEST(InterpolateTest, FillsPlaceholdersByTheTable) {
    // A name runs from the opening pair to the first closing pair. In "{{a{{b}}" it is therefore
    // "a{{b", and neither "a" nor "b" fills it; in "{{{name}}}" it is "{name", and the third
    // closing brace is left over, giving "A}". White space is trimmed by Unicode's definition, so
    // U+00A0 and U+3000 go but U+200B stays and makes the name unknown. An unknown name keeps its
    // braces and spaces exactly as written.
    const Case cases[] = {
        {"plain name", "Oi, {{name}}!", {{"name", "Ana"}}, "Oi, Ana!"},
        {"spaces inside the braces", "Oi, {{ name }}!", {{"name", "Ana"}}, "Oi, Ana!"},
        {"tab and line feed are white space", "{{\tname\n}}", {{"name", "Ana"}}, "Ana"},
        {"no-break and ideographic spaces are white space",
         "{{\xC2\xA0name\xE3\x80\x80}}",
         {{"name", "Ana"}},
         "Ana"},
        {"a zero-width space is no white space",
         "{{\xE2\x80\x8Bname}}",
         {{"name", "Ana"}},
         "{{\xE2\x80\x8Bname}}"},
        {"unknown placeholder stays as written",
         "{{ who }} e {{name}}",
         {{"name", "Ana"}},
         "{{ who }} e Ana"},
        {"no arguments at all", "{{a}}{{b}}", {}, "{{a}}{{b}}"},
        {"empty braces stay without an empty name", "x{{}}y", {{"name", "Ana"}}, "x{{}}y"},
        {"empty braces filled by an empty name", "x{{ }}y", {{"", "Z"}}, "xZy"},
        {"unclosed braces are copied with the rest", "a {{name} b {{x", {{"name", "Ana"}}, "a {{name} b {{x"},
        {"unclosed after a filled one", "{{name}} {{name", {{"name", "Ana"}}, "Ana {{name"},
        {"a lone closing pair is copied", "a }} b", {{"name", "Ana"}}, "a }} b"},
        {"the name runs to the first closing pair", "{{a{{b}}", {{"a", "1"}, {"b", "2"}}, "{{a{{b}}"},
        {"the name may hold braces", "{{a{{b}}", {{"a{{b", "X"}}, "X"},
        {"a value is never filled again", "{{name}}", {{"name", "{{x}}"}, {"x", "no"}}, "{{x}}"},
        {"the first of two equal names wins", "{{n}}", {{"n", "first"}, {"n", "second"}}, "first"},
        {"names are case-sensitive", "{{Name}}", {{"name", "Ana"}}, "{{Name}}"},
        {"three braces", "{{{name}}}", {{"{name", "A"}}, "A}"},
        {"values are not escaped", "<{{v}}>", {{"v", "&<b>"}}, "<&<b>>"},
        {"empty template", "", {{"name", "Ana"}}, ""},
    };
    expect_fills(cases);
}

// A name written right to left is filled as one isolated piece, so the text keeps its own order around it
// and a left-to-right or emoji name beside it stays in place; a text filled from filled texts (a list of
// names built pair by pair) isolates each name once.
TEST(InterpolateTest, IsolatesEachRightToLeftValueOnce) {
    // Each value is judged by itself: in "server and channel" the Hebrew name is wrapped and
    // "geral" beside it is not.
    const Case cases[] = {
        {"a sentence begun by the name",
         "{{name}} mencionou você",
         {{"name", "عبد"}},
         FSI "عبد" PDI " mencionou você"},
        {"server and channel",
         "{{server}} · #{{channel}}",
         {{"server", "מועדון"}, {"channel", "geral"}},
         FSI "מועדון" PDI " · #geral"},
        {"both right to left",
         "{{server}} · #{{channel}}",
         {{"server", "מועדון"}, {"channel", "כללי"}},
         FSI "מועדון" PDI " · #" FSI "כללי" PDI},
        {"emoji beside it", "{{a}} e {{b}}", {{"a", "عبد"}, {"b", "🎮🔥👾"}}, FSI "عبد" PDI " e 🎮🔥👾"},
        {"a name of an override", "Oi, {{name}}!", {{"name", "a\u202Eb"}}, "Oi, " FSI "a\u202Eb" PDI "!"},
    };
    expect_fills(cases);

    // The first result already carries isolates around its Arabic name and then serves as a value
    // in the second call. Wrapping it again would nest the controls, and the expected text has
    // just one pair for each right-to-left name.
    const std::string two = interpolate("{{a}}, {{b}}", std::vector<Argument>{{"a", "عبد"}, {"b", "Bob"}});
    const std::string three =
        interpolate("{{a}} e {{b}}", std::vector<Argument>{{"a", two}, {"b", "מועדון"}});
    EXPECT_EQ(three, FSI "عبد" PDI ", Bob e " FSI "מועדון" PDI);
}

// The cut falls where the named placeholder's value ends, as the text was read: not where a value or
// the text merely holds the same characters, and the two parts always make the whole filled text.
TEST(InterpolateTest, PartsCutJustAfterTheNamedPlaceholder) {
    struct PartsCase {
        std::string_view name;
        std::string_view text;
        std::vector<Argument> arguments;
        FilledParts expected;
    };
    // In the third row the value is itself " às ", so the filled text reads "de  às  às 1".
    // Searching it for the words after the placeholder would cut after "de "; the cut has to come
    // from the position in the template. When the placeholder is absent or unclosed, everything
    // goes to the head and the tail is empty. When it is present but has no argument, the cut
    // falls after its closing braces.
    const PartsCase cases[] = {
        {"a value then the rest",
         "de {{name}} às {{time}}",
         {{"name", "Ana"}, {"time", "10:03"}},
         {"de Ana", " às 10:03"}},
        {"spaces inside the braces", "de {{ name }}, agora", {{"name", "Ana"}}, {"de Ana", ", agora"}},
        {"the value holds the rest's words",
         "de {{name}} às {{time}}",
         {{"name", " às "}, {"time", "1"}},
         {"de  às ", " às 1"}},
        {"the value holds the placeholder", "{{name}}!", {{"name", "{{name}}"}}, {"{{name}}", "!"}},
        {"the first of two", "{{name}} e {{name}}", {{"name", "A"}}, {"A", " e A"}},
        {"a right-to-left value keeps its isolates in the head",
         "de {{name}} às",
         {{"name", "عبد"}},
         {"de " FSI "عبد" PDI, " às"}},
        {"unfilled, it cuts after it as written", "de {{name}} às", {}, {"de {{name}}", " às"}},
        {"at the end", "de {{name}}", {{"name", "Ana"}}, {"de Ana", ""}},
        {"no such placeholder", "de {{who}} às", {{"name", "Ana"}}, {"de {{who}} às", ""}},
        {"an unclosed one is no placeholder", "de {{name", {{"name", "Ana"}}, {"de {{name", ""}},
    };
    for (const PartsCase& c : cases) {
        const FilledParts parts = interpolate_parts(c.text, c.arguments, "name");
        EXPECT_EQ(parts.head, c.expected.head) << c.name;
        EXPECT_EQ(parts.tail, c.expected.tail) << c.name;
        // Nothing may be lost or added at the cut, isolates included.
        EXPECT_EQ(parts.head + parts.tail, interpolate(c.text, c.arguments)) << c.name;
    }
}

}  // namespace
}  // namespace core_i18n
