/*
 * Checks how a locale string is reduced to one of the two languages, and that tags and numbers
 * stay fixed. Only the part before the first separator counts, in any letter case.
 */
#include "core_i18n/language.h"

#include <gtest/gtest.h>

namespace core_i18n {
namespace {

TEST(LanguageTest, FromTagReadsTheLanguageCodeAlone) {
    struct Case {
        std::string_view locale;
        std::optional<Language> expected;
    };
    // "-", "_", "." and "@" end the code, so "eN_au.UTF-8@x" is read as "eN". The code must match
    // whole: "ptx" and "p" give nothing, and neither does a string that begins with a separator.
    const Case cases[] = {
        {"pt-BR", Language::PtBr},    {"pt_PT", Language::PtBr},
        {"PT", Language::PtBr},       {"pt.UTF-8", Language::PtBr},
        {"pt@euro", Language::PtBr},  {"pt", Language::PtBr},
        {"en-US", Language::EnUs},    {"en-GB", Language::EnUs},
        {"EN", Language::EnUs},       {"eN_au.UTF-8@x", Language::EnUs},
        {"", std::nullopt},           {"es-ES", std::nullopt},
        {"ptx", std::nullopt},        {"p", std::nullopt},
        {"-pt", std::nullopt},        {"@en", std::nullopt},
        {"pt\xC3\xA9", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Language::from_tag(c.locale), c.expected) << "locale: " << c.locale;
    }
}

TEST(LanguageTest, TagsAndNumbersInDeclarationOrder) {
    EXPECT_EQ(Language(Language::PtBr).tag(), "pt-BR");
    EXPECT_EQ(Language(Language::EnUs).tag(), "en-US");
    // A default-constructed Language has number 0, and English has 1.
    EXPECT_EQ(Language().value(), 0);
    EXPECT_EQ(Language(Language::EnUs).value(), 1);
    EXPECT_EQ(Language::from_tag(Language(Language::EnUs).tag()), Language::EnUs);
}

}  // namespace
}  // namespace core_i18n
