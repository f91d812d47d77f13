/*
 * Exercises the catalog's choice of text over two small tables: the active language first, then
 * Portuguese, then the key itself. Plurals add a step before that, since the count picks a suffix
 * by the active language's rule and is written with that language's grouping. Nearly all cases
 * build a new catalog from the same sample tables, so no state passes between them; the last test
 * switches one catalog in place.
 */
#include "core_i18n/catalog.h"

#include <gtest/gtest.h>

#include <vector>

namespace core_i18n {
namespace {

// Each gap here serves a fallback case: "pt_only" and "en_only" exist in one language, "bare" has
// no suffixed forms, and "only_one" has its singular form in Portuguese alone. Filling a gap would
// change what the cases below prove.
CatalogTables sample_tables() {
    return {
        {Language::PtBr,
         {{"both", "ambos"},
          {"pt_only", "só em português"},
          {"invite", "Convidar para {{server}}"},
          {"news_one", "{{count}} novidade"},
          {"news_other", "{{count}} novidades"},
          {"bare", "{{count}} sem forma"},
          {"only_one_one", "uma {{count}}"},
          {"greeting_one", "{{name}}: {{count}}"},
          {"greeting_other", "{{name}}: {{count}}"}}},
        {Language::EnUs,
         {{"both", "both"},
          {"en_only", "English only"},
          {"invite", "Invite to {{server}}"},
          {"news_one", "{{count}} update"},
          {"news_other", "{{count}} updates"},
          {"greeting_one", "{{name}}: {{count}}"},
          {"greeting_other", "{{name}}: {{count}}"}}},
    };
}

TEST(CatalogTest, LookupFallsBackToPortugueseOnly) {
    struct Case {
        Language active;
        std::string_view key;
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {Language::PtBr, "both", "ambos"},
        {Language::EnUs, "both", "both"},
        {Language::EnUs, "pt_only", "só em português"},
        {Language::PtBr, "en_only", std::nullopt},  // no fallback to English
        {Language::EnUs, "en_only", "English only"},
        {Language::EnUs, "missing", std::nullopt},
        {Language::EnUs, "Both", std::nullopt},  // keys compare byte for byte
    };
    for (const Case& c : cases) {
        const Catalog catalog(sample_tables(), c.active);
        EXPECT_EQ(catalog.lookup(c.key), c.expected) << c.active.tag() << " " << c.key;
    }
}

TEST(CatalogTest, TextShowsTheKeyWhenNoTableHoldsIt) {
    const Catalog catalog(sample_tables(), Language::EnUs);
    const std::vector<Argument> server = {{"server", "Guilda"}};
    EXPECT_EQ(catalog.text("invite", server), "Invite to Guilda");
    EXPECT_EQ(catalog.text("invite"), "Invite to {{server}}");
    // The key shown in place of a missing text is filled like any other text, so its placeholder
    // becomes "Guilda".
    EXPECT_EQ(catalog.text("missing.{{server}}", server), "missing.Guilda");
    EXPECT_EQ(catalog.text(""), "");
}

TEST(CatalogTest, PluralFormsFollowTheActiveLanguage) {
    struct Case {
        Language active;
        std::string_view key;
        std::uint64_t count;
        std::string_view expected;
    };
    // Portuguese counts 0 as singular, English only 1. For "bare" with 26490 in English,
    // "bare_other" is in neither table, so the bare Portuguese text is used, yet the number keeps
    // the English comma: "26,490 sem forma". For "only_one" with 0 in English, "only_one_other" is
    // missing and so is a bare key, which leaves the suffixed key as the text.
    const Case cases[] = {
        {Language::PtBr, "news", 0, "0 novidade"},
        {Language::PtBr, "news", 1, "1 novidade"},
        {Language::PtBr, "news", 2, "2 novidades"},
        {Language::PtBr, "news", 1000, "1.000 novidades"},
        {Language::EnUs, "news", 0, "0 updates"},
        {Language::EnUs, "news", 1, "1 update"},
        {Language::EnUs, "news", 2, "2 updates"},
        {Language::EnUs, "news", 1000, "1,000 updates"},
        // The suffix follows English even when the text comes from the Portuguese table.
        {Language::EnUs, "only_one", 0, "only_one_other"},
        {Language::EnUs, "only_one", 1, "uma 1"},
        {Language::PtBr, "only_one", 0, "uma 0"},
        // Then the bare key, then the suffixed key itself.
        {Language::PtBr, "bare", 2, "2 sem forma"},
        {Language::EnUs, "bare", 26490, "26,490 sem forma"},
        {Language::PtBr, "x", 5, "x_other"},
        {Language::PtBr, "x", 0, "x_one"},
        {Language::EnUs, "x", 0, "x_other"},
    };
    for (const Case& c : cases) {
        const Catalog catalog(sample_tables(), c.active);
        EXPECT_EQ(catalog.plural(c.key, c.count), c.expected)
            << c.active.tag() << " " << c.key << " " << c.count;
    }
}

TEST(CatalogTest, PluralCountComesBeforeTheCallersArguments) {
    const Catalog catalog(sample_tables(), Language::PtBr);
    // The caller's "count" must lose to the number passed to plural; other names, such as "name",
    // still reach the text.
    const std::vector<Argument> arguments = {{"count", "ignored"}, {"name", "Ana"}};
    EXPECT_EQ(catalog.plural("greeting", 18446744073709551615ULL, arguments),
              "Ana: 18.446.744.073.709.551.615");
}

TEST(CatalogTest, SwitchingTheActiveLanguage) {
    Catalog catalog(sample_tables(), Language::PtBr);
    EXPECT_EQ(catalog.text("both"), "ambos");
    catalog.set_active(Language::EnUs);
    EXPECT_EQ(catalog.active(), Language::EnUs);
    EXPECT_EQ(catalog.text("both"), "both");
    // Zero shows that the plural rule changed along with the table: under Portuguese the same call
    // gives the singular "0 novidade".
    EXPECT_EQ(catalog.plural("news", 0), "0 updates");
}

}  // namespace
}  // namespace core_i18n
