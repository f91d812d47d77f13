#include "app/shell/tests/shell_fixture.h"
#include "ui_kit/dialogs/dialog_stack.h"

namespace app::shell::testing {
namespace {

using app::palette::PalettePick;

class ShellPaletteTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        make_shell(800);
        settle();
    }
    ui_kit::dialogs::DialogStack& dialogs() { return ui_kit::dialogs::DialogStack::of(*window); }
};

TEST_F(ShellPaletteTest, OpensOnceAndClosesTheNavigationOverlay) {
    in_update([&] { shell->open_navigation(); });
    ASSERT_TRUE(shell->navigation_open());
    in_update([&] { shell->open_palette(); });
    EXPECT_FALSE(shell->navigation_open());
    ASSERT_NE(shell->palette(), nullptr);
    auto* first = shell->palette();
    in_update([&] { shell->open_palette(); });
    EXPECT_EQ(shell->palette(), first) << "an open palette refuses a second one";
    EXPECT_EQ(dialogs().count(), 1);
}

TEST_F(ShellPaletteTest, AnotherDialogRefusesThePaletteUnlessItStaysOpen) {
    auto* sheet = new QObject;
    dialogs().open(sheet, {});
    in_update([&] { shell->open_palette(); });
    EXPECT_EQ(shell->palette(), nullptr);

    dialogs().close(sheet);
    dialogs().open(new QObject, {}, ui_kit::dialogs::Mark::StaysOpen);
    in_update([&] { shell->open_palette(); });
    EXPECT_NE(shell->palette(), nullptr);
}

TEST_F(ShellPaletteTest, PicksNavigateOpenChannelsAndStoreAnExplicitTheme) {
    in_update([&] { shell->on_palette_pick(PalettePick{PalettePick::Settings{}}); });
    EXPECT_EQ(shell->center(), CenterView::Settings);
    in_update([&] { shell->on_palette_pick(PalettePick{PalettePick::Home{}}); });
    EXPECT_EQ(shell->center(), CenterView::Home);
    in_update([&] {
        shell->on_palette_pick(
            PalettePick{PalettePick::Channel{core_guilds::ServerId("s1"), core_guilds::ChannelId("b")}});
    });
    EXPECT_EQ(shell->center(), CenterView::Messages);
    EXPECT_EQ(shell->open_server(), core_guilds::ServerId("s1"));

    // The theme setting is System and the desktop light: the palette offers dark, and a pick stores it.
    in_update([&] { shell->open_palette(); });
    ASSERT_NE(shell->palette(), nullptr);
    const auto& rows = shell->palette()->shown();
    const auto theme = std::ranges::find_if(
        rows, [](const auto& row) { return std::holds_alternative<PalettePick::Theme>(row.pick.value); });
    ASSERT_NE(theme, rows.end());
    EXPECT_EQ(std::get<PalettePick::Theme>(theme->pick.value).theme, platform::ThemeSetting::Dark);
    in_update([&] { shell->palette()->confirm(static_cast<int>(theme - rows.begin())); });
    EXPECT_EQ(shell->settings().theme, platform::ThemeSetting::Dark);
    EXPECT_EQ(dialogs().count(), 0);
}

TEST_F(ShellPaletteTest, TheRequiredUpdateScreenRefusesThePalette) {
    in_update([&] { static_cast<void>(shell->require_update()); });
    ASSERT_TRUE(shell->update_required());
    in_update([&] { shell->open_palette(); });
    EXPECT_EQ(shell->palette(), nullptr);
}

}  // namespace
}  // namespace app::shell::testing
