/*
 * Checks how typed text becomes a reaction key, or no key at all. Text is trimmed, then accepted
 * either as a short word, which is lower-cased, or as a run of pictographs, which is kept as
 * typed. The table sets accepted and refused inputs side by side at the limits of both forms.
 */
#include "core_guilds/reaction_key.h"

#include <gtest/gtest.h>

namespace core_guilds {
namespace {

TEST(ReactionKeyTest, WordsAndEmojiSequencesBecomeKeys) {
    struct Case {
        std::string_view what;
        std::string_view text;
        // Empty when the text must be refused.
        std::optional<std::string_view> key;
    };
    // Length is counted in characters: 12 pass and 13 fail, whatever their size in bytes. Letters
    // are judged after lower-casing, so the Kelvin sign passes as "k", while U+0130 becomes "i"
    // plus a combining dot and is refused. Joiners and variation selectors may follow a pictograph
    // but not start a key, and the two forms do not mix.
    const Case cases[] = {
        {"empty", "", std::nullopt},
        {"only White_Space", " \t\u00A0\u3000 ", std::nullopt},
        {"a word, trimmed", "  boa\n", "boa"},
        {"capitals are lower-cased", "BOA", "boa"},
        {"12 letters", " abcdefghijkl ", "abcdefghijkl"},
        {"13 letters", "abcdefghijklm", std::nullopt},
        {"12 accented letters count as 12, not 24 bytes", "áàâãéêíóôõúü", "áàâãéêíóôõúü"},
        {"accented capitals", "ÁÀÂÃÉÊÍÓÔÕÚÜÇ", std::nullopt},  // 13 characters
        {"accented capitals, 12", "ÉÊÍÓÔÕÚÜÇÁÀÂ", "éêíóôõúüçáàâ"},
        {"digits and signs", "Top10!", "top10!"},
        {"plus, underscore, hyphen", "+1_a-b", "+1_a-b"},
        {"two words", "boa noite", std::nullopt},
        {"another accented letter", "è", std::nullopt},
        {"n with a tilde", "ñ", std::nullopt},
        {"Kelvin sign lower-cases to k", "o\u212A", "ok"},
        {"dotted capital I lower-cases to two characters", "\u0130", std::nullopt},
        {"a thumb", "\U0001F44D", "\U0001F44D"},
        {"a thumb with a skin tone", "\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD"},
        {"a heart with its variation selector", "\u2764\uFE0F", "\u2764\uFE0F"},
        {"a joined family", "\U0001F468\u200D\U0001F469\u200D\U0001F467",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
        {"arrows and stars are pictographs", "\u2190\u2B50", "\u2190\u2B50"},
        {"8 pictographs (16 UTF-16 units)",
         "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605"
         "\U0001F606\U0001F607",
         "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606\U0001F607"},
        {"9 pictographs",
         "\U0001F600\U0001F601\U0001F602\U0001F603\U0001F604\U0001F605\U0001F606\U0001F607"
         "\U0001F608",
         std::nullopt},
        {"emoji kept as typed, trimmed", "  \U0001F602 ", "\U0001F602"},
        {"a variation selector alone", "\uFE0F", std::nullopt},
        {"a joiner first", "\u200D\U0001F44D", std::nullopt},
        {"a skin tone first is a pictograph", "\U0001F3FB", "\U0001F3FB"},
        {"a keycap sequence", "1\uFE0F\u20E3", std::nullopt},
        {"a pictograph then a letter", "\U0001F44Da", std::nullopt},
        {"just past the pictograph ranges", "\U0001FB00", std::nullopt},
        {"invalid UTF-8", "\xFF", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto key = reaction_key_from_text(c.text);
        if (c.key) {
            // The expected view is copied into a string so that it compares with the owned key
            // inside the optional.
            EXPECT_EQ(key, std::string(*c.key)) << c.what;
        } else {
            EXPECT_EQ(key, std::nullopt) << c.what;
        }
    }
}

}  // namespace
}  // namespace core_guilds
