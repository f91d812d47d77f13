// The real program driven by the keyboard alone after one click, under a private X server, read back from
// the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/folders.h"
#include "platform/settings.h"
#include "program.h"
#include "test_support/temp_dir.h"
#include "x_display.h"

namespace process_tests {
namespace {

// How long a part of the screen stays the same before it counts as drawn: far longer than a frame.
constexpr std::chrono::milliseconds kStill{400};
// The palette's row pitch: 2.25 rem.
constexpr int kPaletteRow = 36;
// The mark of the palette's current row in the light theme, the program's first.
const QColor kPaletteMark(0xeb, 0xe9, 0xe3);

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is missing";
        if (!display_.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";
    }
    void start(const QStringList& args = {}) {
        QProcessEnvironment x11 = display_.environment();
        program_ = std::make_unique<Program>(profile_, args, x11);
        const auto shown = wait_for_wide_window(display_.name(), *program_, 600);
        ASSERT_TRUE(shown) << program_->standard_error();
        window_ = shown->id;
        frame_ = shown->frame;
        screen_ = wait_for_still_area(display_.name(), frame_, kStill);
        ASSERT_FALSE(screen_.isNull());
    }

    bool run(const QStringList& args) { return xdotool(display_.name(), args); }
    bool key(const QString& keys) {
        const QImage before = grab_screen(display_.name());
        if (!run({"key", "--delay", "60", keys})) return false;
        screen_ = wait_for_still_area(display_.name(), frame_, kStill, before);
        return !screen_.isNull();
    }
    // The one click: on the window's title, which takes the keys and does nothing else.
    bool click_once() {
        const QPoint at(frame_.x() + frame_.width() / 2, frame_.y() + 12);
        return run({"mousemove", QString::number(at.x()), QString::number(at.y())}) && run({"click", "1"}) &&
               run({"windowfocus", "--sync", QString::number(window_)});
    }
    void save(const char* name) {
        const QString folder = qEnvironmentVariable("TAVIX_PROCESS_SCREENSHOTS");
        if (!folder.isEmpty()) screen_.save(folder + "/" + QString::fromLatin1(name) + ".png");
    }
    // Where the palette is drawn: centred, 34 rem wide, somewhere in the window's upper part.
    [[nodiscard]] QRect palette_area() const {
        return {frame_.center().x() - 272, frame_.y(), 544, frame_.height() * 3 / 4};
    }
    // The rows of the palette's mark, a run of its colour down the left edge of the rows (inside the
    // palette's padding, left of the icons); none when it is not drawn.
    [[nodiscard]] std::optional<std::pair<int, int>> palette_mark() const {
        const QRect area = palette_area();
        const int x = area.left() + 12 + 4;
        std::optional<std::pair<int, int>> run;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (screen_.pixelColor(x, y) != kPaletteMark) {
                if (run) return run;
                continue;
            }
            run = run ? std::pair{run->first, y} : std::pair{y, y};
        }
        return run;
    }

    XDisplay display_;
    Profile profile_;
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    QRect frame_;
    QImage screen_;
};

// Ctrl+K, Down, Down: the mark is drawn two rows further down, over the third row, and Enter opens that row
// (not the first one's page).
TEST_F(KeyboardTest, ThePalettesMarkFollowsTheArrowsAndEnterOpensTheMarkedRow) {
    start();
    ASSERT_TRUE(click_once());
    ASSERT_TRUE(key("ctrl+k"));
    save("palette-open");
    const auto first = palette_mark();
    ASSERT_TRUE(first.has_value()) << "no row is marked";
    ASSERT_TRUE(key("Down"));
    ASSERT_TRUE(key("Down"));
    save("palette-third");
    const auto third = palette_mark();
    ASSERT_TRUE(third.has_value());
    EXPECT_NEAR(third->first - first->first, 2 * kPaletteRow, 1) << "the mark is not over the third row";
    ASSERT_TRUE(key("Return"));
    save("palette-third-opened");
    EXPECT_FALSE(palette_mark().has_value()) << "the palette stayed open";
    const QImage third_opened = screen_;

    ASSERT_TRUE(key("ctrl+k"));
    ASSERT_TRUE(key("Return"));
    EXPECT_NE(screen_.copy(frame_), third_opened.copy(frame_)) << "the third row opened what the first opens";
}

// With a rail server's peek card shown, the window's shortcuts still work: Ctrl+K opens the palette,
// Escape closes the card, and Ctrl+Q ends the program within 5 s.
TEST_F(KeyboardTest, APeekCardLeavesTheWindowsShortcutsWorking) {
    start();
    ASSERT_TRUE(click_once());
    // The first server of the rail (3.5 rem wide), below the title bar and the home button.
    const QPoint server(frame_.x() + 28, frame_.y() + 138);
    const QRect card(frame_.x() + 56, server.y() - 24, 260, 120);
    const auto peek = [&] {
        const QImage before = grab_screen(display_.name());
        if (!run({"mousemove", QString::number(server.x()), QString::number(server.y())})) return false;
        screen_ = wait_for_still_area(display_.name(), card, kStill, before);
        return !screen_.isNull();
    };
    // Long enough still for a card to have closed (300 ms after the pointer left).
    const auto away = [&] {
        return run({"mousemove", QString::number(frame_.center().x()),
                    QString::number(frame_.bottom() - 8)}) &&
               !wait_for_still_area(display_.name(), card, std::chrono::milliseconds(800)).isNull();
    };
    ASSERT_TRUE(away());
    const QImage without = grab_screen(display_.name()).copy(card);
    ASSERT_TRUE(peek());
    save("peek-card");
    ASSERT_NE(screen_.copy(card), without) << "no peek card";

    ASSERT_TRUE(key("ctrl+k"));
    save("peek-palette");
    EXPECT_TRUE(palette_mark().has_value()) << "Ctrl+K did not open the palette";
    ASSERT_TRUE(key("Escape"));
    ASSERT_TRUE(away());

    ASSERT_TRUE(peek());
    ASSERT_TRUE(key("Escape"));
    save("peek-escape");
    EXPECT_EQ(screen_.copy(card), without) << "Escape did not close the card";

    ASSERT_TRUE(away());
    ASSERT_TRUE(peek());
    ASSERT_NE(screen_.copy(card), without);
    ASSERT_TRUE(run({"key", "ctrl+q"}));
    EXPECT_EQ(program_->wait_for_exit(std::chrono::seconds(5)), 0) << "Ctrl+Q did not end the program";
}

// How many pixels of `area` differ between two screens.
int differing(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// The settings page, taller than the window, holds the keys after a click on its empty part: End shows its
// end and Home its top. Its last control, reached from the rail's first button with Shift+Tab, is scrolled
// into view, and Enter on it (the performance button) opens the performance page.
TEST_F(KeyboardTest, TheSettingsPageScrollsToItsLastControlAndAnswersEndAndHome) {
    start({"tavix://settings"});
    ASSERT_TRUE(eventually([&] {
        return profile_.log_text().find("urls=[\"tavix://settings\"]") != std::string::npos;
    })) << profile_.log_text();
    // Right of the page's column (40 rem at most): the page's own background.
    const QPoint empty(frame_.right() - 60, frame_.center().y());
    ASSERT_TRUE(run({"mousemove", QString::number(empty.x()), QString::number(empty.y())}) &&
                run({"click", "1"}));
    screen_ = wait_for_still_area(display_.name(), frame_, kStill);
    ASSERT_FALSE(screen_.isNull());
    // The page: right of the rail (3.5 rem) and the column (15 rem), under the title bar.
    const QRect page(frame_.x() + 56 + 240, frame_.y() + 40, frame_.width() - 296, frame_.height() - 40);
    const QImage top = screen_;
    ASSERT_TRUE(key("End")) << "End did not scroll the page";
    save("settings-end");
    const QImage end = screen_;
    ASSERT_TRUE(key("Home")) << "Home did not scroll the page back";
    EXPECT_EQ(differing(screen_, top, page), 0) << "Home did not bring the top back";

    ASSERT_TRUE(key("Tab"));  // the rail's first button, the window's first Tab stop
    ASSERT_TRUE(key("shift+Tab"));
    save("settings-last-control");
    const int area = page.width() * page.height();
    // It lies far below the top's fold: the page scrolled down to it, and not to its very end (the texts
    // after it stay out of view), since it scrolls the least that shows the control.
    EXPECT_GT(differing(screen_, top, page), area / 20) << "the page did not scroll to the last control";
    EXPECT_GT(differing(screen_, end, page), 0);
    const QImage last = screen_;
    ASSERT_TRUE(key("Return"));
    save("settings-last-control-entered");
    EXPECT_GT(differing(screen_, last, page), area / 10) << "Enter on the last control opened nothing";
}

// The box round the pixels of `area` that are `colour` on `screen` and were not on `before`; empty when none.
QRect new_pixels_of(const QImage& screen, const QImage& before, QRgb colour, const QRect& area) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((screen.pixel(x, y) & 0xffffff) == colour && (before.pixel(x, y) & 0xffffff) != colour)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// How many pixels of `area` are `colour`.
int count_of(const QImage& screen, QRgb colour, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (screen.pixel(x, y) & 0xffffff) == colour ? 1 : 0;
    }
    return count;
}

// A theme's keyboard ring on the sheet, its menus' background and the fill of a menu's current entry.
struct ThemeColours {
    const char* theme;
    bool dark;
    QRgb ring;
    QRgb menu;
    QRgb current;
};

// In a room, the stream sheet opened from the palette keeps Tab among its own controls (every Tab rings one
// of them, and the walk comes round again), its quality menu marks the entry the arrows reach in a colour
// other than the menu's, in both themes, Enter picks it, and the sheet's button starts the stream, which
// the palette then stops: the keys alone after the one click.
TEST_F(KeyboardTest, TheStreamSheetKeepsTabInsideItsQualityIsPickedAndTheStreamStartsAndStops) {
    start();
    ASSERT_TRUE(click_once());
    const auto palette = [&](const QString& text) {
        return key("ctrl+k") && run({"type", "--delay", "50", text}) && key("Return");
    };
    ASSERT_TRUE(palette("sala principal"));
    // The room bar along the window's foot (4 rem), and its stream button at the right end, left of leave.
    const QRect bar(frame_.x() + 56 + 240, frame_.bottom() - 63, frame_.width() - 296, 64);
    const QRect stream_button(frame_.right() - 16 - 40 - 14 - 148, bar.y() + 12, 148, 40);
    // The rail's background, far from its buttons.
    const QPoint rail(frame_.x() + 4, frame_.y() + 60);
    QImage off_air;

    // A room shows the stage, which draws the window in the dark palette whatever the theme: both themes
    // draw the sheet alike.
    for (const ThemeColours& colours : {ThemeColours{"light", false, 0xffd700, 0x27241e, 0x333029},
                                        ThemeColours{"dark", true, 0xffd700, 0x27241e, 0x333029}}) {
        SCOPED_TRACE(colours.theme);
        if (colours.dark) {
            ASSERT_TRUE(palette("tema escuro"));
            screen_ = wait_for_still_area(display_.name(), frame_, kStill);
            ASSERT_FALSE(screen_.isNull());
        }
        off_air = screen_;
        ASSERT_TRUE(palette("transmitir"));
        save(colours.dark ? "stream-sheet-dark" : "stream-sheet-light");
        // Centred, at most 56.25 rem wide and a margin narrower than the window.
        const int width = std::min(900, frame_.width() - 32);
        const QRect sheet(frame_.center().x() - width / 2, frame_.y() + 16, width, frame_.height() - 32);
        const QImage opened = screen_;

        // Each Tab rings one control inside the sheet; once round, the rings come again in the same order.
        std::vector<QRect> rings;
        std::optional<std::size_t> round;
        for (int step = 0; step < 40 && !round; ++step) {
            ASSERT_TRUE(key("Tab")) << "Tab " << step + 1 << " drew nothing";
            const QRect ring = new_pixels_of(screen_, opened, colours.ring, sheet);
            ASSERT_FALSE(ring.isEmpty()) << "Tab " << step + 1 << " left the sheet";
            if (!rings.empty() && ring == rings.front()) round = rings.size();
            rings.push_back(ring);
        }
        ASSERT_TRUE(round.has_value()) << "Tab never came round to the sheet's first control";
        ASSERT_GE(*round, 4U);
        // The foot's controls, left to right: the sound switch, the quality button, the start button.
        std::vector<QRect> foot(rings.begin(), rings.begin() + static_cast<std::ptrdiff_t>(*round));
        const int lowest =
            std::ranges::max(foot, {}, [](const QRect& r) { return r.center().y(); }).center().y();
        std::erase_if(foot, [&](const QRect& r) { return std::abs(r.center().y() - lowest) > 8; });
        std::ranges::sort(foot, {}, [](const QRect& r) { return r.left(); });
        ASSERT_EQ(foot.size(), 3U);
        const QRect quality = foot[1];
        for (int step = 0; step < 40 && new_pixels_of(screen_, opened, colours.ring, sheet) != quality;
             ++step) {
            ASSERT_TRUE(key("Tab"));
        }
        ASSERT_EQ(new_pixels_of(screen_, opened, colours.ring, sheet), quality);
        save(colours.dark ? "stream-quality-focused-dark" : "stream-quality-focused-light");
        const QImage quality_focused = screen_;

        ASSERT_TRUE(key("Return"));
        const QRect menu = new_pixels_of(screen_, quality_focused, colours.menu, sheet);
        ASSERT_GT(menu.width() * menu.height(), 100 * 100) << "Enter did not open the quality menu";
        const QImage menu_opened = screen_;
        const int menu_pixels = count_of(screen_, colours.menu, menu);
        ASSERT_TRUE(key("Down"));
        save(colours.dark ? "stream-quality-menu-dark" : "stream-quality-menu-light");
        // An entry's fill, a row of the menu: drawn in its own colour, over the menu's.
        const QRect current = new_pixels_of(screen_, menu_opened, colours.current, menu);
        EXPECT_GE(current.height(), 20) << "the current entry is not marked";
        EXPECT_GE(current.width(), menu.width() - 16) << "the current entry is not marked";
        EXPECT_GT(count_of(screen_, colours.menu, menu), menu_pixels / 2) << "the menu lost its colour";
        const QImage first_marked = screen_;
        ASSERT_TRUE(key("Down"));
        const QRect next = new_pixels_of(screen_, first_marked, colours.current, menu);
        EXPECT_GE(next.height(), 20) << "the mark did not follow Down";
        EXPECT_GT(next.top(), current.top()) << "the mark did not follow Down";
        const QImage quality_label = quality_focused.copy(quality);
        ASSERT_TRUE(key("Return"));
        save(colours.dark ? "stream-quality-picked-dark" : "stream-quality-picked-light");
        // The menu's colour is the cards' too: back to what lay there before the menu.
        const int under_menu = count_of(quality_focused, colours.menu, menu);
        EXPECT_LT(count_of(screen_, colours.menu, menu), under_menu + (menu_pixels - under_menu) / 10)
            << "the menu stayed";
        EXPECT_NE(screen_.copy(quality), quality_label)
            << "the quality button does not show the picked entry";
        if (!colours.dark) {
            ASSERT_TRUE(key("Escape"));
        }
    }

    // The menu gave the keys back to the quality button: Tab to the start button, Enter.
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(run({"key", "Return"}));
    // Live after a 1 s countdown: the sheet gone and the bar's stream button become the stop button.
    ASSERT_TRUE(eventually(
        [&] {
            screen_ = grab_screen(display_.name());
            return screen_.pixel(rail) == off_air.pixel(rail) &&
                   screen_.copy(stream_button) != off_air.copy(stream_button);
        },
        std::chrono::seconds(15)))
        << "the stream did not start";
    screen_ = wait_for_still_area(display_.name(), stream_button, kStill);
    save("stream-live");
    ASSERT_TRUE(palette("parar"));
    EXPECT_TRUE(eventually(
        [&] { return grab_screen(display_.name()).copy(stream_button) == off_air.copy(stream_button); },
        std::chrono::seconds(10)))
        << "the stream did not stop";
    save("stream-stopped");
}

// ❤️ in a reaction chip is drawn from the colour font, red, not as the interface font's black heart: one
// click into the composer, then the newest row's react menu by the keys, its fifth entry (the heart).
TEST_F(KeyboardTest, AHeartReactionIsDrawnInColourInItsChip) {
    start();
    const QPoint composer(frame_.x() + frame_.width() * 6 / 10, frame_.bottom() - 40);
    ASSERT_TRUE(run({"mousemove", QString::number(composer.x()), QString::number(composer.y())}) &&
                run({"click", "1"}));
    screen_ = wait_for_still_area(display_.name(), frame_, kStill);
    ASSERT_FALSE(screen_.isNull());
    const QImage before = screen_;
    ASSERT_TRUE(key("shift+Tab"));
    ASSERT_TRUE(key("Tab"));
    ASSERT_TRUE(key("space"));
    for (int entry = 0; entry < 5; ++entry) ASSERT_TRUE(key("Down"));
    ASSERT_TRUE(key("Return"));
    save("heart-chip");
    // The newest rows, right of the rail and the column, above the composer. Red: nothing else there is
    // (the brand's marks are yellow).
    const QRect rows(frame_.x() + 296, frame_.bottom() - 230, frame_.width() - 296, 170);
    int red = 0;
    for (int y = rows.top(); y <= rows.bottom(); ++y) {
        for (int x = rows.left(); x <= rows.right(); ++x) {
            const QColor now = screen_.pixelColor(x, y);
            const int hue = now.hsvHue();
            red += now.hsvSaturation() > 120 && (hue < 20 || hue > 340) && before.pixel(x, y) != now.rgb()
                       ? 1
                       : 0;
        }
    }
    EXPECT_GT(red, 20) << "the heart is not drawn in colour";
}

}  // namespace
}  // namespace process_tests
