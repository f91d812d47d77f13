/*
 * Checks when the shell lets its palette open and what a pick from it does. The tests start from a
 * settled shell 800 pixels wide, narrow enough for the navigation overlay to open as well. An open
 * palette is an entry in the window's dialog stack, so the stack's count shows whether it has
 * closed. The countdown test turns the fixture's clock by hand to tell an Enter meant for the
 * earlier row from one meant for the row now shown.
 */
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
    // Kept to compare addresses: the same pointer and a count of one show that the second request
    // neither replaced the palette nor stacked another.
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

    // The blocking dialog goes first, so the one marked StaysOpen is alone on the stack when the
    // palette is asked for again.
    dialogs().close(sheet);
    dialogs().open(new QObject, {}, ui_kit::dialogs::Mark::StaysOpen);
    in_update([&] { shell->open_palette(); });
    EXPECT_NE(shell->palette(), nullptr);
}

TEST_F(ShellPaletteTest, PicksNavigateOpenChannelsAndStoreAnExplicitTheme) {
    // The picks go straight to the shell with no palette open, which tests their effect apart from
    // the rows. Settings and Home come before the channel, so that pick also has to bring Messages
    // back.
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
    // A reference into the palette's own rows, used up to the confirm, which closes the palette.
    const auto& rows = shell->palette()->shown();
    const auto theme = std::ranges::find_if(
        rows, [](const auto& row) { return std::holds_alternative<PalettePick::Theme>(row.pick.value); });
    ASSERT_NE(theme, rows.end());
    EXPECT_EQ(std::get<PalettePick::Theme>(theme->pick.value).theme, platform::ThemeSetting::Dark);
    // confirm takes a position among the shown rows, here the distance of the theme row from the
    // first.
    in_update([&] { shell->palette()->confirm(static_cast<int>(theme - rows.begin())); });
    EXPECT_EQ(shell->settings().theme, platform::ThemeSetting::Dark);
    EXPECT_EQ(dialogs().count(), 0);
}

// Ctrl+K 0.6 s into the countdown marks "Transmitir"; the count ends live and the row turns into "Parar a
// transmissão" under the key. The Enter pressed for the count leaves the stream live and the palette
// open; one pressed once the row has shown a while stops the stream.
TEST_F(ShellPaletteTest, AnEnterAsTheCountEndsLeavesTheStreamLive) {
    join();
    count_down();
    time.advance(std::chrono::milliseconds(600));
    settle();
    in_update([&] { shell->open_palette(); });
    // A QPointer turns null if the palette is deleted, where a plain pointer would dangle.
    QPointer<app::palette::Palette> palette = shell->palette();
    ASSERT_NE(palette, nullptr);
    ASSERT_TRUE(std::holds_alternative<PalettePick::Transmit>(palette->shown().at(0).pick.value));
    // 600 ms and 2400 ms make 3 seconds, by which the count has ended.
    time.advance(std::chrono::milliseconds(2400));
    settle();
    const auto live = [&] {
        return std::holds_alternative<feature_room::TransmitState::Live>(shell->transmit().state().value);
    };
    ASSERT_TRUE(live()) << "the count did not end live";
    // The first row, which offered Transmit before, now offers Stop, so the same key would do the
    // opposite.
    ASSERT_TRUE(std::holds_alternative<PalettePick::Stop>(palette->shown().at(0).pick.value));

    in_update([&] { palette->press_enter(false); });
    EXPECT_TRUE(live()) << "the Enter pressed for the count stopped the stream";
    EXPECT_EQ(dialogs().count(), 1);

    // The Stop row has now been shown for at least kSeen, so the next Enter counts as meant for
    // it.
    time.advance(app::palette::Palette::kSeen);
    in_update([&] { palette->press_enter(false); });
    EXPECT_FALSE(live()) << "Enter on the row shown a while did not stop the stream";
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
