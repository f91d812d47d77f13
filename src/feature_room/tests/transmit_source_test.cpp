// The search rule, the two-line label, the sound default and the preset table.
#include "feature_room/tests/transmit_fixture.h"

namespace feature_room::testing {
namespace {

// Each query runs against the same three sources: a window with an app name, a window without one,
// and a display. A query that trims to nothing matches all three; any other query in the table
// must reject the display.
TEST(TransmitSourceTest, MatchesSearchesWindowsOnlyAcrossTitleAndApp) {
    const auto game = window_source("w", "Corrida Noturna", "Açaí Games");
    const auto bare = window_source("b", "Planilha", "");
    const auto screen = display_source("d", true);
    struct Case {
        const char* query;
        bool game, bare, screen;
    };
    const Case cases[] = {
        {"", true, true, true},
        {"   \t ", true, true, true},            // spaces only count as empty
        {"  nOTURNA ", true, false, false},      // padded mixed case
        {"noturna açaí", true, false, false},    // the end of the title, a space, the start of the app
        {"NOTURNA  AÇAÍ", false, false, false},  // two spaces are not the one that joins them
        {"AÇAÍ", true, false, false},            // full lower-casing, no accent folding
        {"acai", false, false, false},
        {"Ç", true, false, false},
        {"ç", true, false, false},
        {"planilha ", false, true, false},
        {"\u00a0planilha\u2003", false, true, false},  // Unicode white space around the word
        {"1920", false, false, false},                 // displays never match a query
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // The literals hold UTF-8 bytes, so they are decoded first; otherwise Ç and ç would not
        // reach the search as single letters.
        EXPECT_EQ(game.matches(QString::fromUtf8(c.query)), c.game);
        EXPECT_EQ(bare.matches(QString::fromUtf8(c.query)), c.bare);
        EXPECT_EQ(screen.matches(QString::fromUtf8(c.query)), c.screen);
    }
}

TEST(TransmitSourceTest, LabelsInBothLanguages) {
    struct Case {
        ui_kit::i18n::Language language;
        TransmitSource source;
        SourceLabel label;
    };
    // The last argument is the display number, which the label prints as it stands: 0 gives
    // "Display 0" and 1234 gives "Tela 1234" with no thousands separator.
    auto second = display_source("d", false, 0);
    const Case cases[] = {
        {ui_kit::i18n::Language::EnUs,
         display_source("d", true, 12),
         {"Display 12", "1920 × 1080 · main display"}},
        {ui_kit::i18n::Language::PtBr,
         display_source("d", true, 1234),
         {"Tela 1234", "1920 × 1080 · tela principal"}},
        {ui_kit::i18n::Language::EnUs, second, {"Display 0", "1920 × 1080"}},
        {ui_kit::i18n::Language::EnUs, window_source("w", "<b>x</b>", ""), {"<b>x</b>", ""}},
    };
    for (const auto& c : cases) {
        // label() takes no language, so the one a row expects has to be installed before the call.
        ui_kit::i18n::install(c.language);
        EXPECT_EQ(c.source.label(), c.label);
    }
}

// Sound defaults to on only when three conditions hold together: a window, a non-empty app name
// and a program that plays sound. The later checks each break one of them.
TEST(TransmitSourceTest, TheSoundDefaultNeedsANamedProgramThatPlaysSound) {
    EXPECT_TRUE(window_source("w", "t", "app", true).default_share_sound());
    EXPECT_FALSE(window_source("w", "t", "", true).default_share_sound());
    EXPECT_FALSE(window_source("w", "t", "app", false).default_share_sound());
    auto screen = display_source("d", true);
    // With the flag forced on, the false result can only come from the source being a display.
    screen.plays_sound = true;
    EXPECT_FALSE(screen.default_share_sound());
}

TEST(TransmitSourceTest, QualityPresetsKeepTheirOrderAndRecommendAuto) {
    // "auto" stands second here, so the recommendation is shown to follow the id and not the
    // position. An id such as "x" is kept as well.
    const std::string_view ids[] = {"motion_720", "auto", "x"};
    EXPECT_EQ(quality_presets(ids),
              (std::vector<QualityPreset>{{"motion_720", false}, {"auto", true}, {"x", false}}));
    EXPECT_TRUE(quality_presets({}).empty());
    const auto standard = standard_quality_presets();
    ASSERT_EQ(standard.size(), 8u);
    EXPECT_EQ(standard.front(), (QualityPreset{"auto", true}));
    EXPECT_EQ(standard.back(), (QualityPreset{"detail_native", false}));
    // Transmit::refresh_presets() falls back to the first recommended preset, so a second one
    // would never be reached.
    EXPECT_EQ(std::ranges::count_if(standard, &QualityPreset::recommended), 1);
}

}  // namespace
}  // namespace feature_room::testing
