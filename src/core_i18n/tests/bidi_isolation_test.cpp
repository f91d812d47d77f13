/*
 * Pins down both directions of isolation with literal strings: isolated adds the controls to a
 * value that could turn left-to-right text, and without_isolates takes them out again. One table
 * drives the first function; the second gets hand-written mixtures and then the output of the
 * first. The controls are invisible in most editors, so the cases spell them as escapes or through
 * the two macros.
 */
#include "core_i18n/bidi_isolation.h"

#include <gtest/gtest.h>

#include <string>

namespace core_i18n {
namespace {

// Macros and not constants, since adjacent string literals join at compile time only when each
// piece is itself a literal.
#define FSI "\u2068"
#define PDI "\u2069"

TEST(BidiIsolationTest, WrapsAValueOnlyWhereItCouldTurnALeftToRightText) {
    struct Case {
        std::string_view name;
        std::string_view value;
        std::string_view expected;
    };
    // An isolate left open gains two closers, one for its own opener and one for the wrapper. A
    // stray closer is dropped, because it would end the wrapper before the value does.
    const Case cases[] = {
        {"empty", "", ""},
        {"latin letters", "Ana Souza", "Ana Souza"},
        {"emoji and an accent", "Zé🎸🌈✨", "Zé🎸🌈✨"},
        {"grouped digits", "1.234", "1.234"},
        {"signs", "#geral · (1)", "#geral · (1)"},
        {"a left-to-right mark", "\u200Eabc", "\u200Eabc"},
        {"arabic", "عبد", FSI "عبد" PDI},
        {"hebrew", "מועדון", FSI "מועדון" PDI},
        {"hebrew after latin", "Club מועדון", FSI "Club מועדון" PDI},
        {"arabic-indic digits", "١٢", FSI "١٢" PDI},
        {"a right-to-left mark", "a\u200Fb", FSI "a\u200Fb" PDI},
        {"a right-to-left override", "a\u202Eb", FSI "a\u202Eb" PDI},
        {"an embedding with its end", "a\u202Bb\u202C", FSI "a\u202Bb\u202C" PDI},
        {"already isolated whole", FSI "عبد" PDI, FSI "عبد" PDI},
        {"isolated names joined with signs", FSI "عبد" PDI ", " FSI "מועדון" PDI " e Bob",
         FSI "عبد" PDI ", " FSI "מועדון" PDI " e Bob"},
        {"a right-to-left isolate left open", "a\u2067b", FSI "a\u2067b" PDI PDI},
        {"an isolate left open around right-to-left letters", "\u2068עב", FSI "\u2068עב" PDI PDI},
        {"a closer without its opener is dropped", "a\u2069עב", FSI "aעב" PDI},
        {"ill-formed bytes are kept",
         "\xFF"
         "עב",
         FSI "\xFF"
             "עב" PDI},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isolated(c.value), c.expected) << c.name;
    }
}

TEST(BidiIsolationTest, WithoutIsolatesDropsTheFourIsolateControlsAndNothingElse) {
    EXPECT_EQ(without_isolates(FSI "عبد" PDI " e \u2066a\u2069\u2067b\u2069"), "عبد e ab");
    // Marks, overrides and their end, and even an ill-formed byte, pass through unchanged.
    EXPECT_EQ(without_isolates("\u200Ea\u202Eb\u202C\xFF"), "\u200Ea\u202Eb\u202C\xFF");
    EXPECT_EQ(without_isolates(isolated("Club מועדון")), "Club מועדון");
}

}  // namespace
}  // namespace core_i18n
