// The real program driven by the keyboard alone after one click, under a private X server, read back from
// the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <QSize>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "pictures.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "program.h"
#include "screens.h"
#include "test_support/temp_dir.h"
#include "ui_kit/contrast.h"
#include "x_display.h"

namespace process_tests {
namespace {

// How long a part of the screen stays the same, once it shows what a key leads to, before it counts as
// drawn: far longer than a frame.
constexpr std::chrono::milliseconds kStill{400};
// The palette's row pitch: 2.25 rem.
constexpr int kPaletteRow = 36;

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

// How many pixels of `area` differ between two screens.
int differing(const QImage& a, const QImage& b, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

// The keyboard's ring in the light theme and on the dark surfaces (the stage, the dark theme).
constexpr QRgb kDarkRing = 0x16140e;
constexpr QRgb kYellowRing = 0xffd700;

// The box of the rows of `area` that hold a run of at least `side` pixels of `colour`, when they span 16
// rows or more: a ring drawn whole (its top and bottom sides in sight), or a filled button under its label.
QRect long_runs_box(const QImage& screen, QRgb colour, const QRect& area, int side) {
    QRect box;
    std::vector<int> sides;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int run = 0;
        int from = area.left();
        for (int x = area.left(); x <= area.right(); ++x) {
            run = (screen.pixel(x, y) & 0xffffff) == colour ? run + 1 : 0;
            if (run == 1) from = x;
            if (run == side) {
                sides.push_back(y);
                box |= QRect(from, y, side, 1);
            }
        }
    }
    if (sides.empty() || sides.back() - sides.front() < 16) return {};
    return box;
}

class KeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_run_here(display_, {"xdotool"})) return;
    }
    // Starts the program and waits until its window shows the page the launch opens: the first server's
    // channel, or what `shows` recognises.
    ::testing::AssertionResult start(const QStringList& args = {}, Shows shows = {},
                                     const char* binary = TAVIX_BINARY) {
        QProcessEnvironment x11 = display_.environment();
        program_ = std::make_unique<Program>(*profile_, args, x11, binary);
        const auto shown = wait_for_wide_window(display_.name(), *program_, 600);
        if (!shown) return ::testing::AssertionFailure() << "no window\n" << program_->standard_error();
        window_ = shown->id;
        frame_ = shown->frame;
        if (!shows) shows = [this](const QImage& screen) { return shows_channel(screen, frame_); };
        const ScreenWait wait = wait_for_state(display_.name(), shows, frame_, kStill);
        screen_ = wait.shown;
        if (screen_.isNull())
            return ::testing::AssertionFailure()
                   << "the launch's page was never drawn" << keep_picture(wait.last, "start");
        return ::testing::AssertionSuccess();
    }

    bool run(const QStringList& args) { return xdotool(display_.name(), args); }
    // Presses `keys` (names apart by spaces) once and waits until the window shows what they lead to, then
    // until it (or `area` of it, away from what moves on its own) settles; the settled screen is `screen_`.
    ::testing::AssertionResult key(const QString& keys, const Shows& shows, std::optional<QRect> area = {},
                                   std::chrono::milliseconds still = kStill) {
        QStringList args{"key", "--delay", "60"};
        args += keys.split(' ');
        QString name = QString::number(++step_) + "-" + keys;
        name.replace(' ', '_');
        return act_and_see(
            display_.name(), [&] { return run(args); }, shows, area.value_or(frame_), still,
            name.toStdString(), screen_);
    }
    // As key(), for a key pressed inside `count` that waits for no stillness. When the program had read the
    // key with no time to spare, `no_time` says so and the key is not judged: a success the caller returns
    // on.
    ::testing::AssertionResult key_in_count(const QString& keys, const Shows& shows, const QRect& area,
                                            const Countdown& count, std::string& no_time,
                                            std::chrono::milliseconds spare = Countdown::kSpare) {
        QStringList args{"key", "--delay", "60"};
        args += keys.split(' ');
        QString name = QString::number(++step_) + "-" + keys;
        name.replace(' ', '_');
        std::optional<std::chrono::steady_clock::time_point> read_by;
        auto seen = act_and_see(
            display_.name(),
            [&] {
                if (!run(args)) return false;
                read_by = input_read_by(display_.name(), window_, std::chrono::seconds(30));
                return true;
            },
            shows, area, std::chrono::milliseconds(0), name.toStdString(), screen_);
        if (!read_by || !count.spare_at(*read_by, spare)) {
            no_time = keys.toStdString() + " read " +
                      (read_by ? count.into(*read_by) : std::string("by no frame the program drew"));
            return ::testing::AssertionSuccess();
        }
        return seen;
    }
    // Programs started so far; each try of a count (Countdown::kTries) starts one of its own, in a fresh
    // profile.
    void start_afresh() {
        program_.reset();
        profile_.emplace();
    }
    // The one click: on the window's title, which takes the keys and does nothing else.
    bool click_once() {
        const QPoint at(frame_.x() + frame_.width() / 2, frame_.y() + 12);
        return run({"mousemove", QString::number(at.x()), QString::number(at.y())}) && run({"click", "1"}) &&
               run({"windowfocus", "--sync", QString::number(window_)});
    }

    // Gives the window `size`, as a person's resize does, and waits until it is drawn so, showing what
    // `shows` recognises; `frame_` is where it is then.
    ::testing::AssertionResult resize_to(QSize size, const Shows& shows) {
        if (!run({"windowsize", "--sync", QString::number(window_), QString::number(size.width()),
                  QString::number(size.height())}))
            return ::testing::AssertionFailure() << "the window could not be resized";
        if (!eventually([&] { return window_geometry(display_.name(), window_).size() == size; }))
            return ::testing::AssertionFailure()
                   << "the window kept " << frame_.width() << "x" << frame_.height();
        frame_ = window_geometry(display_.name(), window_);
        const ScreenWait wait = wait_for_state(display_.name(), shows, frame_, kStill);
        if (wait.shown.isNull())
            return ::testing::AssertionFailure()
                   << "the resized window never showed its page" << keep_picture(wait.last, "resized");
        screen_ = wait.shown;
        return ::testing::AssertionSuccess();
    }
    // The build that opens the crash prompt over its first frame, its window given the keys, no click made.
    ::testing::AssertionResult start_with_crash_prompt() {
        const Shows prompt_shown = [this](const QImage& screen) { return !crash_prompt(screen).isEmpty(); };
        if (auto started = start({}, prompt_shown, TAVIX_CRASH_PROMPT_BINARY); !started) return started;
        if (!run({"windowfocus", "--sync", QString::number(window_)}))
            return ::testing::AssertionFailure() << "the window did not take the keys";
        return ::testing::AssertionSuccess();
    }
    // The crash prompt's box: the dialog's surface across the window's middle, wider than any card of the
    // page beneath.
    [[nodiscard]] QRect crash_prompt(const QImage& screen) const { return dialog_box(screen, frame_); }
    // Ctrl+K, `text` typed, Enter: the palette's entry that `text` finds, opened.
    ::testing::AssertionResult palette(const QString& text, const Shows& shows) {
        if (auto opened = key("ctrl+k", palette_open()); !opened) return opened;
        if (!type_text(display_.name(), text)) return ::testing::AssertionFailure() << "typing failed";
        return key("Return", shows);
    }
    // Tab pressed until the rings come round again, each Tab drawing one (what `ring_on` finds, never
    // empty) in `area`: the rings in the order Tab drew them, the first twice at its end.
    ::testing::AssertionResult tab_round(const QRect& area,
                                         const std::function<QRect(const QImage&)>& ring_on,
                                         std::vector<QRect>& rings) {
        rings.clear();
        for (int step = 0; step < 40; ++step) {
            const QRect from = ring_on(screen_);
            if (auto drawn = key(
                    "Tab", [&](const QImage& screen) { return ring_on(screen) != from; }, area);
                !drawn)
                return drawn << "\nTab " << step + 1 << " drew no ring";
            const QRect ring = ring_on(screen_);
            if (ring.isEmpty())
                return ::testing::AssertionFailure()
                       << "Tab " << step + 1 << " left the area" << keep_picture(screen_, "tab-round-left");
            const bool round = !rings.empty() && ring == rings.front();
            rings.push_back(ring);
            if (round) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "Tab never came round";
    }

    // The column beside the rail, below the window's header.
    [[nodiscard]] QRect column_rect() const {
        return {frame_.x() + 56, frame_.y() + 40, 240, frame_.height() - 40};
    }
    // A channel's ring in the column: its sides 15 rem less the margins, drawn whole.
    [[nodiscard]] QRect ring_in_column(const QImage& screen) const {
        return long_runs_box(screen, kDarkRing, column_rect(), 150);
    }

    // The program in a window 480 px high, where the column is taller than its place, Tab pressed until a
    // channel of the column is ringed.
    ::testing::AssertionResult ring_a_channel_in_a_short_window() {
        if (auto started = start(); !started) return started;
        if (!click_once()) return ::testing::AssertionFailure() << "the click failed";
        if (auto resized = resize_to({frame_.width(), 480},
                                     [this](const QImage& screen) { return shows_channel(screen, frame_); });
            !resized)
            return resized;
        for (int step = 0; step < 40 && ring_in_column(screen_).isEmpty(); ++step) {
            if (auto drawn = key("Tab", not_as_on(screen_, frame_)); !drawn)
                return drawn << "\nTab " << step + 1 << " drew nothing";
        }
        if (ring_in_column(screen_).isEmpty())
            return ::testing::AssertionFailure() << "Tab never reached the column's channels";
        return ::testing::AssertionSuccess();
    }

    // The room bar along the window's foot (4 rem), and its stream button at the right end, left of leave.
    [[nodiscard]] QRect stream_button_rect() const {
        return {frame_.right() - 16 - 40 - 14 - 148, frame_.bottom() - 63 + 12, 148, 40};
    }
    // The rail's background, far from its buttons.
    [[nodiscard]] QPoint rail_background() const { return {frame_.x() + 4, frame_.y() + 60}; }
    // The stream sheet: centred, at most 56.25 rem wide and a margin narrower than the window.
    [[nodiscard]] QRect sheet_rect() const {
        const int width = std::min(900, frame_.width() - 32);
        return {frame_.center().x() - width / 2, frame_.y() + 16, width, frame_.height() - 32};
    }

    // The states keys lead to.
    // The react menu, in the menus' colour, drawn over what `before` shows.
    [[nodiscard]] Shows react_menu_open(const QImage& before) const {
        return [this, before](const QImage& screen) {
            const QRect menu = new_pixels_of(screen, before, 0xebe9e3, frame_);
            return menu.width() * menu.height() > 100 * 100;
        };
    }
    // The room: its bar's stream button, filled with the brand's yellow.
    [[nodiscard]] Shows in_room() const {
        return [button = stream_button_rect()](const QImage& screen) {
            return pixels_in(screen, kYellowRing, button) > button.width() * button.height() / 3;
        };
    }
    // The sheet's surface down its left edge, beside its titles and cards: the dark one over the stage, the
    // light theme's over a channel.
    [[nodiscard]] Shows stream_sheet_open(QRgb surface = 0x1d1a16) const {
        const QRect edge(sheet_rect().x() + 8, frame_.y() + 60, 1, 340);
        return [edge, surface](const QImage& screen) {
            return pixels_in(screen, surface, edge) == edge.height();
        };
    }
    // The ring round the bar's stream button: its sides above and below the button in `ring`'s colour, new
    // since `unringed`.
    [[nodiscard]] bool stream_button_ringed(const QImage& screen, const QImage& unringed, QRgb ring) const {
        const QRect button = stream_button_rect();
        const QRect above(button.x(), button.top() - 7, button.width(), 6);
        const QRect below(button.x(), button.bottom() + 2, button.width(), 6);
        return new_pixels_of(screen, unringed, ring, above).width() >= button.width() / 2 &&
               new_pixels_of(screen, unringed, ring, below).width() >= button.width() / 2;
    }
    // How much the ring round `button` stands out from the backdrop it is drawn on: its top side, the two
    // outermost rows within 5 px above the button's middle drawn other than the backdrop 8 px above it (the
    // 1 px gap inside them is drawn in the ring's surface colour, whatever the ring's); 1 when none is drawn.
    [[nodiscard]] static double ring_contrast_above(const QImage& screen, const QRect& button) {
        const int x = button.center().x();
        const QColor backdrop = screen.pixelColor(x, button.top() - 8);
        int outer = button.top() - 5;
        while (outer < button.top() - 1 && screen.pixelColor(x, outer) == backdrop) ++outer;
        if (outer >= button.top() - 1) return 1;
        return std::min(ui_kit::contrast_ratio(screen.pixelColor(x, outer), backdrop),
                        ui_kit::contrast_ratio(screen.pixelColor(x, outer + 1), backdrop));
    }
    [[nodiscard]] Shows palette_open() const {
        return [this](const QImage& screen) { return palette_mark(screen, frame_).has_value(); };
    }
    [[nodiscard]] Shows palette_closed() const {
        return [this](const QImage& screen) { return !palette_mark(screen, frame_).has_value(); };
    }
    // The palette's mark `rows` rows below where it is on `screen_`.
    [[nodiscard]] Shows palette_mark_moved(int rows) const {
        const int from = palette_mark(screen_, frame_).value_or(std::pair{0, 0}).first;
        return [this, from, rows](const QImage& screen) {
            const auto mark = palette_mark(screen, frame_);
            return mark && std::abs(mark->first - from - rows * kPaletteRow) <= 1;
        };
    }

    XDisplay display_;
    std::optional<Profile> profile_{std::in_place};
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    QRect frame_;
    QImage screen_;
    int step_ = 0;
};

// Ctrl+K, Down, Down: the mark is drawn two rows further down, over the third row, and Enter opens that row
// (not the first one's page).
TEST_F(KeyboardTest, ThePalettesMarkFollowsTheArrowsAndEnterOpensTheMarkedRow) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    ASSERT_TRUE(key("ctrl+k", palette_open())) << "Ctrl+K did not open the palette";
    keep_for_a_look(screen_, "palette-open");
    const auto first = palette_mark(screen_, frame_);
    ASSERT_TRUE(key("Down", palette_mark_moved(1)));
    ASSERT_TRUE(key("Down", palette_mark_moved(1)));
    keep_for_a_look(screen_, "palette-third");
    const auto third = palette_mark(screen_, frame_);
    ASSERT_TRUE(third.has_value());
    EXPECT_NEAR(third->first - first->first, 2 * kPaletteRow, 1) << "the mark is not over the third row";
    ASSERT_TRUE(key("Return", palette_closed())) << "the palette stayed open";
    keep_for_a_look(screen_, "palette-third-opened");
    const QImage third_opened = screen_;

    ASSERT_TRUE(key("ctrl+k", palette_open()));
    ASSERT_TRUE(key("Return", palette_closed()));
    EXPECT_TRUE(different_pictures(third_opened.copy(frame_), screen_.copy(frame_), "first-row-opened"))
        << "the third row opened what the first opens";
}

// Ctrl+K, "clipes", Enter: #clipes shows with the keys in its composer, ringed, and the letters typed next
// are drawn there. The palette opened from there and closed by Escape gives them back to it, ringed again.
TEST_F(KeyboardTest, APaletteJumpToAChannelLeavesTheKeysInItsComposerAndEscapeGivesThemBack) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    const QImage geral = screen_;
    // The channel's header, whose name the jump changes, and the composer's text left of its send button.
    const QRect header(frame_.x() + 296, frame_.y() + 40, frame_.width() - 296, 48);
    const QRect typed(frame_.x() + 296 + 24, frame_.bottom() - 56, frame_.width() - 296 - 100, 32);
    const auto composer_ringed = [&](const QImage& screen) {
        return !palette_mark(screen, frame_) && rings_of(screen, frame_).composer;
    };
    ASSERT_TRUE(palette("clipes",
                        [&](const QImage& screen) {
                            return composer_ringed(screen) && screen.copy(header) != geral.copy(header);
                        }))
        << "the jump left the keys out of the composer" << keep_picture(screen_, "palette-jump");
    keep_for_a_look(screen_, "palette-jump");
    const QImage jumped = screen_;
    ASSERT_TRUE(key("o i", [&](const QImage& screen) { return !same_text(jumped, screen, typed); }))
        << "the letters typed after the jump are not drawn in the composer";
    keep_for_a_look(screen_, "palette-jump-typed");

    const QImage typed_once = screen_;
    ASSERT_TRUE(key("ctrl+k", palette_open()));
    ASSERT_TRUE(key("Escape", composer_ringed)) << "Escape gave the composer neither the keys nor its ring";
    ASSERT_TRUE(key("exclam", [&](const QImage& screen) { return !same_text(typed_once, screen, typed); }))
        << "the letter typed after the palette closed is not drawn in the composer";
}

// With a rail server's peek card shown, the window's shortcuts still work: Ctrl+K opens the palette,
// Escape closes the card, and Ctrl+Q ends the program within 5 s.
TEST_F(KeyboardTest, APeekCardLeavesTheWindowsShortcutsWorking) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    // The first server of the rail (3.5 rem wide), below the title bar and the home button.
    const QPoint server(frame_.x() + 28, frame_.y() + 138);
    const QRect card(frame_.x() + 56, server.y() - 24, 260, 120);
    // The card's part of the window with no card over it: as the launch drew it, the pointer on the title.
    const QImage without = screen_;
    const auto pointer_to = [&](QPoint at, const Shows& shows, std::string_view name) {
        return act_and_see(
            display_.name(),
            [&] { return run({"mousemove", QString::number(at.x()), QString::number(at.y())}); }, shows, card,
            kStill, name, screen_);
    };
    // Leaves the server for a spot far from it, so that the next hover opens a card anew, and waits for no
    // card to be drawn: one the palette or Escape took can open again while the pointer still rests there,
    // and closes a moment after it left.
    const auto leave = [&] {
        return run({"mousemove", QString::number(frame_.center().x()),
                    QString::number(frame_.bottom() - 8)}) &&
               !wait_for_screen(display_.name(), as_on(without, card), card, kStill).isNull();
    };
    const auto peek = [&] { return pointer_to(server, not_as_on(without, card), "peek"); };
    ASSERT_TRUE(peek()) << "no peek card";
    keep_for_a_look(screen_, "peek-card");

    ASSERT_TRUE(key("ctrl+k", palette_open())) << "Ctrl+K did not open the palette";
    keep_for_a_look(screen_, "peek-palette");
    ASSERT_TRUE(key("Escape", palette_closed()));
    ASSERT_TRUE(leave());

    ASSERT_TRUE(peek());
    ASSERT_TRUE(key("Escape", as_on(without, card))) << "Escape did not close the card";
    keep_for_a_look(screen_, "peek-escape");

    ASSERT_TRUE(leave());
    ASSERT_TRUE(peek());
    ASSERT_TRUE(run({"key", "ctrl+q"}));
    EXPECT_EQ(program_->wait_for_exit(std::chrono::seconds(5)), 0) << "Ctrl+Q did not end the program";
}

// The settings page, taller than the window, holds the keys after a click on its empty part: End shows its
// end and Home its top, its first control ringed. Tab rings the next; End then hands the keys to its last
// control, ringed, and Enter on it (the performance button) opens the performance page.
TEST_F(KeyboardTest, TheSettingsPageScrollsToItsLastControlAndAnswersEndAndHome) {
    ASSERT_TRUE(
        start({"tavix://settings"}, [&](const QImage& screen) { return shows_settings(screen, frame_); }));
    // Right of the page's column (40 rem at most): the page's own background.
    const QPoint empty(frame_.right() - 60, frame_.center().y());
    ASSERT_TRUE(run({"mousemove", QString::number(empty.x()), QString::number(empty.y())}) &&
                run({"click", "1"}));
    // The page: right of the rail (3.5 rem) and the column (15 rem), under the title bar.
    const QRect page(frame_.x() + 56 + 240, frame_.y() + 40, frame_.width() - 296, frame_.height() - 40);
    const QRect rail(frame_.x(), frame_.y() + 40, 56, frame_.height() - 40);
    const QImage top = screen_;
    const int area = page.width() * page.height();
    // Each key's wait ends once the page shows where it scrolled to and the scroll has ended. The keys the
    // press gave the page go to a control in sight at the first key, ringed: Home brings the top back with
    // its first control ringed, and nothing else changed.
    ASSERT_TRUE(key("End", not_as_on(top, page))) << "End did not scroll the page";
    keep_for_a_look(screen_, "settings-end");
    ASSERT_TRUE(key("Home", [&](const QImage& screen) {
        return !new_pixels_of(screen, top, 0x16140e, page).isEmpty() &&
               differing(screen, top, page) < area / 50;
    })) << "Home did not bring the top back with a control ringed";
    const QImage home = screen_;

    // Tab goes on from the ringed control to the next, and the rail keeps none.
    ASSERT_TRUE(key("Tab", [&](const QImage& screen) {
        return !new_pixels_of(screen, home, 0x16140e, page).isEmpty() && screen.copy(rail) == top.copy(rail);
    })) << "Tab from the first control in sight did not ring the next";
    // End scrolls that control out of sight, so the keys go to the last control in sight, ringed: the
    // page's last, at its end. Shift+Tab rings the one before it and Tab the last again.
    ASSERT_TRUE(key("End", [&](const QImage& screen) { return differing(screen, top, page) > area / 20; }))
        << "End did not scroll the page";
    const QImage at_end = screen_;
    keep_for_a_look(screen_, "settings-last-control");
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        return !new_pixels_of(screen, at_end, 0x16140e, page).isEmpty();
    })) << "Shift+Tab at the end did not ring a control";
    EXPECT_FALSE(new_pixels_of(at_end, screen_, 0x16140e, page).isEmpty())
        << "End left no ring on the last control in sight";
    ASSERT_TRUE(key("Tab", as_on(at_end, page))) << "Tab did not ring the last control again";
    const QImage last = screen_;
    ASSERT_TRUE(key("Return", [&](const QImage& screen) {
        return differing(screen, last, page) > area / 10;
    })) << "Enter on the last control opened nothing";
    keep_for_a_look(screen_, "settings-last-control-entered");
}

// The ring on a selected source card of the stream sheet, set apart from the selection's yellow.
constexpr QRgb kRingOnSelection = 0x72716c;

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
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    const QRect stream_button = stream_button_rect();
    ASSERT_TRUE(palette("sala principal", in_room()));
    const QPoint rail = rail_background();
    const QRect sheet = sheet_rect();
    const Shows sheet_open = stream_sheet_open();
    QImage off_air;
    QImage opened;
    // Keys inside the sheet settle on the sheet: the stage behind it moves on its own (who speaks, eyes).

    // A room shows the stage, which draws the window in the dark palette whatever the theme: both themes
    // draw the sheet alike.
    for (const ThemeColours& colours : {ThemeColours{"light", false, 0xffd700, 0x27241e, 0x333029},
                                        ThemeColours{"dark", true, 0xffd700, 0x27241e, 0x333029}}) {
        SCOPED_TRACE(colours.theme);
        // The stage looks the same in the dark theme: the palette's closing is what shows the choice taken.
        if (colours.dark) {
            ASSERT_TRUE(palette("tema escuro", palette_closed()));
        }
        off_air = screen_;
        ASSERT_TRUE(palette("transmitir", sheet_open)) << "the palette did not open the stream sheet";
        keep_for_a_look(screen_, colours.dark ? "stream-sheet-dark" : "stream-sheet-light");
        opened = screen_;
        // The ring a Tab draws: new pixels of the ring's colour, in the sheet. On a selected card, whose
        // frame is the ring's colour already, the ring is drawn in a grey that stands apart from both.
        const auto ring_on = [&](const QImage& screen) {
            return new_pixels_of(screen, opened, colours.ring, sheet) |
                   new_pixels_of(screen, opened, kRingOnSelection, sheet);
        };
        const auto ring_moved = [&] {
            return [&, from = ring_on(screen_)](const QImage& screen) { return ring_on(screen) != from; };
        };

        // Each Tab rings one control inside the sheet; once round, the rings come again in the same order.
        std::vector<QRect> rings;
        std::optional<std::size_t> round;
        for (int step = 0; step < 40 && !round; ++step) {
            ASSERT_TRUE(key("Tab", ring_moved(), sheet)) << "Tab " << step + 1 << " drew nothing";
            const QRect ring = ring_on(screen_);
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
        for (int step = 0; step < 40 && ring_on(screen_) != quality; ++step) {
            ASSERT_TRUE(key("Tab", ring_moved(), sheet));
        }
        ASSERT_EQ(ring_on(screen_), quality);
        keep_for_a_look(screen_,
                        colours.dark ? "stream-quality-focused-dark" : "stream-quality-focused-light");
        const QImage quality_focused = screen_;

        const auto menu_on = [&](const QImage& screen) {
            return new_pixels_of(screen, quality_focused, colours.menu, sheet);
        };
        ASSERT_TRUE(key(
            "Return",
            [&](const QImage& screen) {
                const QRect menu = menu_on(screen);
                return menu.width() * menu.height() > 100 * 100;
            },
            sheet))
            << "Enter did not open the quality menu";
        const QRect menu = menu_on(screen_);
        const QImage menu_opened = screen_;
        const int menu_pixels = pixels_in(screen_, colours.menu, menu);
        // An entry's fill, a row of the menu: drawn in its own colour, over the menu's.
        const auto marked = [&](const QImage& since) {
            return [&, since](const QImage& screen) {
                return !new_pixels_of(screen, since, colours.current, menu).isEmpty();
            };
        };
        ASSERT_TRUE(key("Down", marked(menu_opened), sheet)) << "the current entry is not marked";
        keep_for_a_look(screen_, colours.dark ? "stream-quality-menu-dark" : "stream-quality-menu-light");
        const QRect current = new_pixels_of(screen_, menu_opened, colours.current, menu);
        EXPECT_GE(current.height(), 20) << "the current entry is not marked";
        EXPECT_GE(current.width(), menu.width() - 16) << "the current entry is not marked";
        EXPECT_GT(pixels_in(screen_, colours.menu, menu), menu_pixels / 2) << "the menu lost its colour";
        const QImage first_marked = screen_;
        ASSERT_TRUE(key("Down", marked(first_marked), sheet)) << "the mark did not follow Down";
        const QRect next = new_pixels_of(screen_, first_marked, colours.current, menu);
        EXPECT_GE(next.height(), 20) << "the mark did not follow Down";
        EXPECT_GT(next.top(), current.top()) << "the mark did not follow Down";
        // The light round picked the second entry, which the button shows now: the dark one goes on to
        // the third, so the pick changes what the button shows.
        if (colours.dark) {
            ASSERT_TRUE(key("Down", marked(screen_), sheet)) << "the mark did not follow Down";
        }
        const QImage quality_label = quality_focused.copy(quality);
        // The menu's colour is the cards' too: back to what lay there before the menu.
        const int under_menu = pixels_in(quality_focused, colours.menu, menu);
        ASSERT_TRUE(key(
            "Return",
            [&](const QImage& screen) {
                return pixels_in(screen, colours.menu, menu) < under_menu + (menu_pixels - under_menu) / 10;
            },
            sheet))
            << "the menu stayed";
        keep_for_a_look(screen_, colours.dark ? "stream-quality-picked-dark" : "stream-quality-picked-light");
        EXPECT_TRUE(different_pictures(quality_label, screen_.copy(quality), "quality-label"))
            << "the quality button does not show the picked entry";
        if (!colours.dark) {
            ASSERT_TRUE(key("Escape", [&](const QImage& screen) { return !sheet_open(screen); }));
        }
    }

    // The menu gave the keys back to the quality button: Tab to the start button, Enter.
    const QRect quality_ring = new_pixels_of(screen_, opened, 0xffd700, sheet);
    ASSERT_TRUE(key("Tab", [&](const QImage& screen) {
        return new_pixels_of(screen, opened, 0xffd700, sheet) != quality_ring;
    }));
    ASSERT_TRUE(run({"key", "Return"}));
    // Live after a 1 s countdown: the sheet gone and the bar's stream button become the stop button, no
    // longer filled with the brand's yellow (the countdown alone changes it too: it takes the button's ring).
    screen_ = wait_for_screen(
        display_.name(),
        [&, off = in_room()](const QImage& screen) {
            return screen.pixel(rail) == off_air.pixel(rail) && !off(screen);
        },
        stream_button, kStill, std::chrono::seconds(15));
    ASSERT_FALSE(screen_.isNull()) << "the stream did not start";
    keep_for_a_look(screen_, "stream-live");
    ASSERT_TRUE(palette("parar", as_on(off_air, stream_button))) << "the stream did not stop";
    keep_for_a_look(screen_, "stream-stopped");
}

// ❤️ in a reaction chip is drawn from the colour font, red, not as the interface font's black heart: one
// click into the composer, then the newest row's react menu by the keys (Shift+Tab to its "+", Space), its
// fifth entry (the heart), four below the first, which is marked as the menu opens.
TEST_F(KeyboardTest, AHeartReactionIsDrawnInColourInItsChip) {
    ASSERT_TRUE(start());
    const QImage before = screen_;
    const QPoint composer(frame_.x() + frame_.width() * 6 / 10, frame_.bottom() - 40);
    ASSERT_TRUE(run({"mousemove", QString::number(composer.x()), QString::number(composer.y())}) &&
                run({"click", "1"}));
    // Shift+Tab from the composer reaches the newest row's last part, its "+": a ring drawn round it in the
    // strip of the row's chips, right above the composer.
    const QRect chips(frame_.x() + 296, frame_.bottom() - 105, 300, 40);
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        const QRect ring = new_pixels_of(screen, before, 0x16140e, chips);
        return ring.width() >= 20 && ring.height() >= 20;
    })) << "Shift+Tab from the composer did not ring the newest row's +";
    const Shows menu_open = react_menu_open(before);
    ASSERT_TRUE(key("space", menu_open)) << "the react menu did not open";
    // The newest rows, right of the rail and the column, above the composer.
    const QRect rows(frame_.x() + 296, frame_.bottom() - 230, frame_.width() - 296, 170);
    const QImage menu_opened = screen_;
    ASSERT_TRUE(key("Down Down Down Down Return", [&](const QImage& screen) {
        return !menu_open(screen) && screen.copy(rows) != menu_opened.copy(rows);
    })) << "no reaction was drawn";
    keep_for_a_look(screen_, "heart-chip");
    // Red: nothing else there is (the brand's marks are yellow).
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
    EXPECT_GT(red, 20) << "the heart is not drawn in colour" << keep_pictures(before, screen_, "heart-chip");
}

// The crash prompt over the launch's page, answered by the keys alone, no click made: Tab rings each of its
// controls in turn and comes round inside it, Space on the first shows the details, Shift+Tab goes back,
// and Enter on "Descartar" closes it, leaving the channel undimmed.
TEST_F(KeyboardTest, TheCrashPromptIsAnsweredByTheKeys) {
    ASSERT_TRUE(start_with_crash_prompt());
    const auto prompt_box = [this](const QImage& screen) { return crash_prompt(screen); };
    const QRect prompt = prompt_box(screen_);
    const QImage opened = screen_;
    // The page's background left of the prompt, dimmed while it shows.
    const QPoint undimmed(prompt.left() - 40, prompt.center().y());
    keep_for_a_look(screen_, "crash-prompt");
    const auto ring_on = [&](const QImage& screen) {
        return new_pixels_of(screen, opened, kDarkRing, prompt);
    };
    std::vector<QRect> rings;
    ASSERT_TRUE(tab_round(prompt, ring_on, rings));
    // The details button, the remember box and the two answers, top to bottom and left to right.
    ASSERT_GE(rings.size(), 5U) << "the prompt's controls are not all Tab stops";
    for (std::size_t i = 1; i + 1 < rings.size(); ++i) {
        EXPECT_TRUE(rings[i].top() > rings[i - 1].top() + 8 || rings[i].left() > rings[i - 1].right())
            << "Tab " << i + 1 << " went back up";
    }
    const QRect send = rings[rings.size() - 2];
    const QRect discard = rings[rings.size() - 3];
    // On the first again: Space shows the details, which make the prompt taller.
    ASSERT_TRUE(key("space", [&](const QImage& screen) {
        return prompt_box(screen).height() > prompt.height();
    })) << "Space on the details button showed no details";
    keep_for_a_look(screen_, "crash-prompt-details");
    const QRect taller = prompt_box(screen_);
    const QImage details = screen_;
    const auto ring_now = [&](const QImage& screen) {
        return new_pixels_of(screen, details, kDarkRing, taller);
    };
    // Shift+Tab from the first control comes round to the last, "Enviar"; once more, "Descartar".
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        const QRect ring = ring_now(screen);
        return ring.size() == send.size() && ring.top() > send.top();
    })) << "Shift+Tab from the first control did not ring the last";
    const QRect send_ring = ring_now(screen_);
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        const QRect ring = ring_now(screen);
        return ring.size() == discard.size() && ring.top() == send_ring.top() &&
               ring.right() < send_ring.left();
    })) << "Shift+Tab did not ring the discard button";
    ASSERT_TRUE(key("Return", [&](const QImage& screen) {
        // Gone, and the page beneath no longer dimmed.
        return prompt_box(screen).isEmpty() &&
               qGray(screen.pixel(undimmed)) > qGray(opened.pixel(undimmed)) + 20;
    })) << "Enter on the discard button did not close the prompt";
    keep_for_a_look(screen_, "crash-prompt-answered");
}

// The crash prompt's details by the keys, no click made: Space on the details button shows them, Tab rings
// their box and End scrolls the report to its end; Ctrl+Q then quits the program with the prompt still open.
TEST_F(KeyboardTest, TheCrashPromptsDetailsScrollByTheKeysAndCtrlQQuitsOverIt) {
    ASSERT_TRUE(start_with_crash_prompt());
    const auto prompt_box = [this](const QImage& screen) { return crash_prompt(screen); };
    const QRect prompt = prompt_box(screen_);
    ASSERT_TRUE(key("Tab", not_as_on(screen_, prompt)));
    ASSERT_TRUE(key("space", [&](const QImage& screen) {
        return prompt_box(screen).height() > prompt.height();
    })) << "Space on the details button showed no details";
    const QRect taller = prompt_box(screen_);
    const QImage details = screen_;
    // The details box: the one ring the next Tab draws, taller than any button's.
    const auto ring = [&](const QImage& screen) { return new_pixels_of(screen, details, kDarkRing, taller); };
    ASSERT_TRUE(key("Tab", [&](const QImage& screen) { return ring(screen).height() > 100; }))
        << "Tab after the details button did not ring the details" << keep_picture(screen_, "crash-details");
    keep_for_a_look(screen_, "crash-details-ringed");
    const QRect box = ring(screen_).adjusted(4, 4, -4, -4);
    ASSERT_TRUE(key("End", not_as_on(screen_, box))) << "End did not scroll the details";
    keep_for_a_look(screen_, "crash-details-end");
    ASSERT_TRUE(run({"key", "ctrl+q"}));
    EXPECT_EQ(program_->wait_for_exit(std::chrono::seconds(20)), 0) << "Ctrl+Q did not quit over the prompt\n"
                                                                    << program_->standard_error();
}

// The countdown before going live holds the keys: Escape cancels it and the stream stays off; in a new
// countdown, Shift+Tab rings its last button, "Cancelar", and Enter on it cancels too. Each time the keys go
// back to the bar's stream button, ringed, where Enter opens the sheet again; a third countdown, left to
// end, hands them on to the live bar's stop button, ringed, where Enter stops the stream.
TEST_F(KeyboardTest, TheCountdownIsCancelledByEscapeAndByEnterOnItsCancelButtonAndGivesTheKeysOn) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    ASSERT_TRUE(palette("sala principal", in_room()));
    const QImage off_air = screen_;
    const QRect button = stream_button_rect();
    const QRect sheet = sheet_rect();
    // The stage above the room bar, where the countdown's number and its yellow button are drawn, and
    // its header, whose light texts the countdown's backdrop covers.
    const QRect stage(frame_.x() + 296, frame_.y() + 40, frame_.width() - 296, frame_.height() - 40 - 64);
    const QRect header(stage.x() + 16, stage.y() + 12, stage.width() - 32, 24);
    const Shows counting = [&, sheet_open = stream_sheet_open()](const QImage& screen) {
        if (sheet_open(screen)) return false;
        for (int y = header.top(); y <= header.bottom(); ++y) {
            for (int x = header.left(); x <= header.right(); ++x) {
                if (qGray(screen.pixel(x, y)) > 80) return false;
            }
        }
        // The number and the go-live button in the brand's yellow, the stage beneath them dimmed.
        return pixels_in(screen, kYellowRing, stage) > 4000;
    };
    // The ring round the bar's stream button: its yellow sides above and below the button, new since
    // `unringed`, where the countdown held the keys.
    const auto ringed_button = [&](const QImage& screen, const QImage& unringed) {
        return stream_button_ringed(screen, unringed, kYellowRing);
    };
    QImage shown;
    const Shows cancelled = [&](const QImage& screen) {
        return !counting(screen) && !stream_sheet_open()(screen) &&
               screen.copy(button) == off_air.copy(button) && ringed_button(screen, shown);
    };
    // The countdown ends by itself after 3 s: the keys made inside it wait for what they lead to but not
    // for stillness as well, so that a loaded machine still answers them in time.
    constexpr std::chrono::milliseconds kInCountdown{0};
    // A corner of the countdown's plain backdrop, away from its number and mascot, which move.
    const QRect backdrop(stage.x() + 8, stage.y() + 8, 40, 40);
    // The sheet opened by `open`; its start button, the lowest and rightmost of its Tab stops, then Enter.
    const auto start_countdown =
        [&](const std::function<::testing::AssertionResult()>& open) -> ::testing::AssertionResult {
        if (auto opened = open(); !opened) return opened;
        const QImage opened = screen_;
        const auto ring_on = [&](const QImage& screen) {
            return new_pixels_of(screen, opened, kYellowRing, sheet) |
                   new_pixels_of(screen, opened, kRingOnSelection, sheet);
        };
        std::vector<QRect> rings;
        if (auto round = tab_round(sheet, ring_on, rings); !round) return round;
        const QRect start_button = std::ranges::max(
            rings, {}, [](const QRect& r) { return std::pair{r.center().y() / 8, r.left()}; });
        for (int step = 0; step < 40 && ring_on(screen_) != start_button; ++step) {
            const QRect from = ring_on(screen_);
            if (auto moved = key(
                    "Tab", [&](const QImage& screen) { return ring_on(screen) != from; }, sheet);
                !moved)
                return moved;
        }
        auto shows = key("Return", counting, backdrop, kInCountdown) << "\nthe countdown did not show";
        shown = screen_;
        return shows;
    };
    const auto by_the_palette = [&] { return palette("transmitir", stream_sheet_open()); };
    // Enter on the ringed stream button: the keys are there.
    const auto by_the_button = [&] {
        return key("Return", stream_sheet_open()) << "\nEnter on the stream button opened no sheet";
    };

    ASSERT_TRUE(start_countdown(by_the_palette));
    keep_for_a_look(screen_, "countdown");
    ASSERT_TRUE(key("Escape", cancelled))
        << "Escape did not cancel the countdown onto the ringed stream button";
    keep_for_a_look(screen_, "countdown-cancelled");

    ASSERT_TRUE(start_countdown(by_the_button));
    // "Cancelar", right of the go-live button: its ring drawn whole in the window, left of its edge.
    const QRect go_live = long_runs_box(shown, kYellowRing, stage, 120);
    ASSERT_FALSE(go_live.isEmpty()) << "no go-live button" << keep_picture(shown, "countdown-now");
    const QRect answers(go_live.left() - 8, go_live.top() - 8, stage.right() - go_live.left() + 9,
                        go_live.height() + 16);
    // Started by a key, the count holds them on "Cancelar", ringed: Tab goes round to the go-live button and
    // Shift+Tab back.
    ASSERT_TRUE(key(
        "Tab", [&](const QImage& screen) { return screen.copy(answers) != shown.copy(answers); }, answers,
        kInCountdown))
        << "Tab did not move the ring off the cancel button";
    const QImage off_cancel = screen_;
    const auto ring = [&](const QImage& screen) {
        return new_pixels_of(screen, off_cancel, kYellowRing, answers);
    };
    ASSERT_TRUE(key(
        "shift+Tab",
        [&](const QImage& screen) {
            const QRect box = ring(screen);
            return box.left() > go_live.right() && box.height() >= go_live.height();
        },
        answers, kInCountdown))
        << "Shift+Tab did not ring the cancel button";
    keep_for_a_look(screen_, "countdown-cancel-ringed");
    EXPECT_LT(ring(screen_).right(), frame_.right() - 2)
        << "the cancel button runs past the window's edge" << keep_picture(screen_, "countdown-cancel-cut");
    ASSERT_TRUE(key("Return", cancelled))
        << "Enter on the cancel button did not cancel the countdown onto the ringed stream button";
    keep_for_a_look(screen_, "countdown-cancelled-by-enter");

    // Live once the countdown ends by itself (Enter on its go-live button leads there too, a moment earlier):
    // the stop button in the stream button's place, ringed.
    ASSERT_TRUE(start_countdown(by_the_button));
    screen_ = wait_for_screen(
        display_.name(),
        [&](const QImage& screen) {
            return !counting(screen) && screen.copy(button) != off_air.copy(button) &&
                   ringed_button(screen, shown);
        },
        button.adjusted(0, -7, 0, 7), kStill, std::chrono::seconds(20));
    ASSERT_FALSE(screen_.isNull()) << "going live did not hand the keys on to the ringed stop button"
                                   << keep_picture(grab_screen(display_.name()), "countdown-live");
    keep_for_a_look(screen_, "countdown-live");
    ASSERT_TRUE(key("Return", as_on(off_air, button))) << "Enter on the stop button did not stop the stream";
}

// A countdown started from a channel (the bar's stream button, Enter on the sheet) is drawn over the channel
// and holds the keys: Escape cancels it, the channel drawn again and the keys back on the ringed stream
// button. In a second one the palette's jump to another channel (Ctrl+K "geral" Enter) leaves the keys on
// "Cancelar", ringed in a colour that stands out from the countdown's dark backdrop, not the light page's
// dark ring, and Enter cancels it there. A third, left to run, goes live with the keys on the ringed stop
// button, the channel beside.
TEST_F(KeyboardTest,
       ACountdownStartedFromAChannelKeepsTheKeysThroughAPaletteJumpAndGoesLiveOntoTheStopButton) {
    // Why the last try's count could not be judged: this machine left a key inside it no time to spare.
    std::string no_time;
    const auto try_once = [&] {
        ASSERT_TRUE(start());
        ASSERT_TRUE(click_once());
        ASSERT_TRUE(palette("sala principal", in_room()));
        // The centre right of the rail and the column, above the room bar; a corner of it away from the
        // texts.
        const QRect centre(frame_.x() + 296, frame_.y() + 40, frame_.width() - 296,
                           frame_.height() - 40 - 64);
        const QPoint corner(centre.x() + 8, centre.y() + 8);
        const QRect foot(centre.x(), frame_.bottom() - 150, centre.width(), 150);
        // The jump ends with the keys in the channel's composer, ringed: a frame or more after the channel
        // shows, and on a busy machine later than the screen's stillness would tell.
        const Shows channel = [&](const QImage& screen) {
            const std::vector<QRect> rings = rings_in(screen, foot);
            return shows_channel(screen, frame_) && rings.size() == 1 &&
                   rings.front().width() > centre.width() / 2;
        };
        ASSERT_TRUE(palette("clipes", channel))
            << "the palette did not open the channel with its composer ringed";
        const QImage in_channel = screen_;
        const QRect button = stream_button_rect();
        // The channel's light theme draws the sheet and the rings its own way.
        const Shows sheet_open = stream_sheet_open(0xf4f3ee);
        const Shows counting = [&](const QImage& screen) {
            return !sheet_open(screen) && qGray(screen.pixel(corner)) < 60 &&
                   pixels_in(screen, kYellowRing, centre) > 4000;
        };
        const auto ringed = [&](const QImage& screen) {
            return stream_button_ringed(screen, in_channel, kDarkRing);
        };
        // From the composer, Tab by Tab along the foot to the bar's stream button: each Tab moves the ring,
        // which the composer's blinking caret, drawn there too, never does.
        for (int step = 0; step < 8 && !ringed(screen_); ++step) {
            ASSERT_TRUE(key(
                "Tab",
                [&, from = rings_in(screen_, foot)](const QImage& screen) {
                    return rings_in(screen, foot) != from;
                },
                foot))
                << "Tab " << step + 1 << " moved no ring along the foot";
        }
        ASSERT_TRUE(ringed(screen_)) << "Tab never reached the stream button"
                                     << keep_picture(screen_, "no-stream-ring");
        // The count's length on the program's clock, from the Enter that starts it.
        constexpr std::chrono::seconds kCount{3};
        const QRect backdrop(corner, QSize(40, 40));
        // "Cancelar": the box filled with the stage's control colour right of the yellow go-live button.
        const auto cancel_button = [&](const QImage& screen) {
            const QRect go_live = long_runs_box(screen, kYellowRing, centre, 120);
            if (go_live.isEmpty()) return QRect();
            const QRect answers(go_live.right() + 1, go_live.top() - 8, centre.right() - go_live.right(),
                                go_live.height() + 16);
            return long_runs_box(screen, 0x27241e, answers, 60);
        };
        const auto cancel_ringed = [&](const QImage& screen) {
            const QRect cancel = cancel_button(screen);
            return !cancel.isEmpty() && ring_contrast_above(screen, cancel) >= ui_kit::kRingContrast;
        };
        ASSERT_TRUE(key("Return", sheet_open)) << "Enter on the stream button opened no sheet";
        Countdown count{std::chrono::steady_clock::now(), kCount};
        ASSERT_TRUE(key_in_count("Return", counting, backdrop, count, no_time))
            << "the countdown was not drawn over the channel";
        if (!no_time.empty()) return;
        keep_for_a_look(screen_, "countdown-over-channel");
        ASSERT_FALSE(cancel_button(screen_).isEmpty())
            << "no cancel button" << keep_picture(screen_, "no-cancel");
        EXPECT_GE(ring_contrast_above(screen_, cancel_button(screen_)), ui_kit::kRingContrast)
            << "the ring round the cancel button does not stand out from the countdown"
            << keep_picture(screen_, "countdown-cancel-ring");
        ASSERT_TRUE(key_in_count(
            "Escape",
            [&](const QImage& screen) {
                return !counting(screen) && screen.pixel(corner) == in_channel.pixel(corner) &&
                       ringed(screen);
            },
            foot, count, no_time, Countdown::kSpareToEnd))
            << "Escape did not cancel the countdown onto the ringed stream button";
        if (!no_time.empty()) return;
        ASSERT_EQ(pixels_in(screen_, kYellowRing, button), pixels_in(in_channel, kYellowRing, button))
            << "the stream went live" << keep_picture(screen_, "countdown-escape-live");
        keep_for_a_look(screen_, "countdown-over-channel-cancelled");

        // The jump's page, drawn beneath the countdown, shows once it is cancelled: another channel's header.
        const QRect header(centre.x(), centre.y(), centre.width(), 48);
        ASSERT_TRUE(key("Return", sheet_open)) << "Enter on the stream button opened no sheet";
        count.began = std::chrono::steady_clock::now();
        ASSERT_TRUE(key_in_count("Return", counting, backdrop, count, no_time))
            << "the countdown was not drawn over the channel";
        if (!no_time.empty()) return;
        ASSERT_TRUE(key_in_count("ctrl+k", palette_open(), backdrop, count, no_time))
            << "Ctrl+K did not open the palette";
        if (!no_time.empty()) return;
        ASSERT_TRUE(type_text(display_.name(), "geral")) << "typing failed";
        ASSERT_TRUE(key_in_count(
            "Return",
            [&](const QImage& screen) {
                return !palette_mark(screen, frame_) && counting(screen) && cancel_ringed(screen);
            },
            backdrop, count, no_time))
            << "the palette's jump left the keys off the countdown's ringed cancel button";
        if (!no_time.empty()) return;
        keep_for_a_look(screen_, "countdown-palette-jump");
        ASSERT_TRUE(key_in_count(
            "Return",
            [&](const QImage& screen) {
                return !counting(screen) && screen.copy(header) != in_channel.copy(header) && ringed(screen);
            },
            foot, count, no_time, Countdown::kSpareToEnd))
            << "Enter did not cancel the countdown onto the ringed stream button";
        if (!no_time.empty()) return;
        // The stream button's yellow label and icon drawn as before the count: not the stop button.
        ASSERT_EQ(pixels_in(screen_, kYellowRing, button), pixels_in(in_channel, kYellowRing, button))
            << "the stream went live" << keep_picture(screen_, "countdown-jump-live");
        keep_for_a_look(screen_, "countdown-palette-jump-cancelled");

        ASSERT_TRUE(key("Return", sheet_open)) << "Enter on the stream button opened no sheet";
        count.began = std::chrono::steady_clock::now();
        ASSERT_TRUE(key_in_count("Return", counting, backdrop, count, no_time))
            << "the countdown was not drawn over the channel";
        if (!no_time.empty()) return;
        screen_ = wait_for_screen(
            display_.name(),
            [&](const QImage& screen) {
                return !counting(screen) && screen.pixel(corner) == in_channel.pixel(corner) &&
                       screen.copy(button) != in_channel.copy(button) && ringed(screen);
            },
            foot, kStill, std::chrono::seconds(20));
        ASSERT_FALSE(screen_.isNull())
            << "going live did not hand the keys on to the ringed stop button"
            << keep_picture(grab_screen(display_.name()), "countdown-over-channel-live");
        keep_for_a_look(screen_, "countdown-over-channel-live");
    };
    for (int tried = 1; tried <= Countdown::kTries; ++tried) {
        no_time.clear();
        try_once();
        if (HasFatalFailure() || no_time.empty()) return;
        std::printf("try %d of the countdown not judged: %s\n", tried, no_time.c_str());
        start_afresh();
    }
    FAIL() << "in " << Countdown::kTries
           << " tries this machine never left the keys inside the countdown time to "
           << "spare; the last: " << no_time;
}

// The palette opened by Ctrl+K in the countdown marks "Transmitir"; as the count ends live the row turns
// into "Parar a transmissão" under the mark. Enter pressed the moment that is drawn was meant for the count:
// the stream stays live, and Escape closes the palette onto the live bar. Opened again, with "Parar a
// transmissão" marked from the start, Enter stops the stream.
TEST_F(KeyboardTest, AnEnterInThePaletteAsTheCountEndsLeavesTheStreamLive) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    ASSERT_TRUE(palette("sala principal", in_room()));
    ASSERT_TRUE(key("Return", stream_sheet_open())) << "Enter on the stream button opened no sheet";
    // The count holds the keys; what they lead to is waited for but not stillness as well, so that a loaded
    // machine still answers them before it ends.
    constexpr std::chrono::milliseconds kInCountdown{0};
    ASSERT_TRUE(key("Return", std::not_fn(stream_sheet_open()), std::nullopt, kInCountdown))
        << "Enter on the sheet did not start the count";
    ASSERT_TRUE(key("ctrl+k", palette_open(), std::nullopt, kInCountdown))
        << "Ctrl+K did not open the palette";
    const auto mark = palette_mark(screen_, frame_);
    ASSERT_TRUE(mark.has_value());
    // The marked first row, inside the palette's padding.
    const QRect first(frame_.center().x() - 272 + 12, mark->first, 544 - 24, mark->second - mark->first + 1);
    const QImage counting_row = screen_.copy(first);
    keep_for_a_look(screen_, "palette-in-countdown");
    const QImage turned = wait_for_screen(
        display_.name(),
        [&](const QImage& screen) {
            return palette_mark(screen, frame_) == mark && screen.copy(first) != counting_row;
        },
        first, std::chrono::milliseconds(0), std::chrono::seconds(20));
    ASSERT_FALSE(turned.isNull()) << "the first row never turned as the count ended"
                                  << keep_picture(grab_screen(display_.name()), "palette-not-turned");
    keep_for_a_look(turned, "palette-turned");
    ASSERT_TRUE(run({"key", "Return"}));
    // Live: the bar's stream button no longer filled with the brand's yellow.
    const Shows closed_live = [&](const QImage& screen) {
        return palette_closed()(screen) && !in_room()(screen);
    };
    ASSERT_TRUE(key("Escape", closed_live)) << "the Enter meant for the count stopped the stream";
    keep_for_a_look(screen_, "palette-count-live");

    ASSERT_TRUE(key("ctrl+k", palette_open()));
    ASSERT_TRUE(key("Return", in_room())) << "Enter on \"Parar a transmissão\" did not stop the stream";
}

// The palette's jump to a room from the rail's Home button: once the stage shows, the keys are on its first
// control, the bar's stream button, ringed, and Enter there opens the stream sheet rather than Home again.
TEST_F(KeyboardTest, APaletteJumpToARoomFromTheRailLeavesTheKeysOnTheRingedStreamButton) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    // What the click draws settles first.
    screen_ = wait_for_still_area(display_.name(), frame_, kStill);
    ASSERT_FALSE(screen_.isNull()) << "the window never settled after the click";
    const QImage unringed = screen_;
    // The rail's Home button, at its top.
    const QRect home(frame_.x(), frame_.y() + 40, 56, 64);
    const auto home_ringed = [&] { return !rings_in(screen_, home).empty(); };
    for (int step = 0; step < 12 && !home_ringed(); ++step) {
        ASSERT_TRUE(key("Tab", not_as_on(screen_, frame_))) << "Tab " << step + 1 << " drew nothing";
    }
    ASSERT_TRUE(home_ringed()) << "Tab never reached the rail's Home button"
                               << keep_picture(screen_, "no-home-ring");
    ASSERT_TRUE(palette("sala principal", [&](const QImage& screen) {
        return in_room()(screen) && stream_button_ringed(screen, unringed, kYellowRing);
    })) << "the jump did not leave the keys on the ringed stream button";
    keep_for_a_look(screen_, "room-jump-from-home");
    ASSERT_TRUE(key("Return", stream_sheet_open())) << "Enter on the stream button opened no sheet";
}

// At 720 px the column is an overlay, opened by the header's panel button, its first stop ringed: each Tab
// rings one of its rooms or channels, the one ring in it, round to the first again, while the conversation
// beside it stays as it was; Escape closes it and gives the button its ring back.
TEST_F(KeyboardTest, TheNarrowWindowsOverlayTakesTabFirstAndKeepsIt) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(click_once());
    ASSERT_TRUE(resize_to({720, frame_.height()},
                          [this](const QImage& screen) { return shows_channel(screen, frame_); }));
    const QImage narrow = screen_;
    // The header's panel button, right of the rail; the overlay over the rail's right, 15 rem wide, and the
    // conversation beside it.
    const QRect header_start(frame_.x() + 56, frame_.y() + 40, 80, 56);
    const QRect overlay(frame_.x() + 56, frame_.y() + 40, 240, frame_.height() - 40);
    const QRect beside(overlay.right() + 12, frame_.y() + 40, frame_.right() - overlay.right() - 12,
                       frame_.height() - 40);
    const auto ring_in = [&](const QImage& since, const QRect& area) {
        return
            [&, since, area](const QImage& screen) { return new_pixels_of(screen, since, kDarkRing, area); };
    };
    const auto on_button = ring_in(narrow, header_start);
    for (int step = 0; step < 40 && on_button(screen_).isEmpty(); ++step) {
        ASSERT_TRUE(key("Tab", not_as_on(screen_, frame_))) << "Tab " << step + 1 << " drew nothing";
    }
    ASSERT_FALSE(on_button(screen_).isEmpty()) << "Tab never reached the panel button";
    const QImage before = screen_;
    ASSERT_TRUE(key("Return", [&](const QImage& screen) {
        return differing(screen, before, overlay) > 20000;
    })) << "Enter on the panel button did not open the overlay";
    keep_for_a_look(screen_, "narrow-overlay");
    const QImage opened = screen_;
    const auto one_ring_in_overlay = [&](const QImage& screen) {
        const std::vector<QRect> drawn = rings_in(screen, overlay);
        return drawn.size() == 1 ? drawn.front() : QRect();
    };
    std::vector<QRect> rings;
    ASSERT_TRUE(tab_round(overlay, one_ring_in_overlay, rings))
        << "Tab went under the overlay" << keep_picture(screen_, "narrow-overlay-left");
    EXPECT_GE(rings.size(), 4U);
    EXPECT_TRUE(same_picture(opened.copy(beside), screen_.copy(beside), "narrow-beside"))
        << "a key went to the conversation under the overlay";
    // Closed: the overlay's place below the header drawn as before it opened, and the panel button ringed
    // whole, its top and bottom sides in sight (the overlay's own header, dark text, drew there before).
    const QRect under(overlay.x(), header_start.bottom() + 1, overlay.width(),
                      overlay.bottom() - header_start.bottom());
    ASSERT_TRUE(key("Escape", [&](const QImage& screen) {
        return differing(screen, narrow, under) == 0 &&
               !long_runs_box(screen, kDarkRing, header_start, 16).isEmpty();
    })) << "Escape did not close the overlay onto its ringed button";
    keep_for_a_look(screen_, "narrow-overlay-closed");
}

// In a window 480 px high the column is taller than its place: each channel Tab reaches is scrolled into
// sight and ringed whole, and the walk scrolls the column on to its last channel before Tab leaves it.
TEST_F(KeyboardTest, InAShortWindowEachFocusedChannelIsDrawnWhole) {
    ASSERT_TRUE(ring_a_channel_in_a_short_window());
    const QRect column = column_rect();
    const QImage first = screen_;
    // The column's other stop among them: its switch, ringed whole round its track (2.25 rem by 1.25 rem).
    const auto switch_ringed = [&](const QImage& screen) {
        const QRect box = long_runs_box(screen, kDarkRing, column, 12);
        return !box.isEmpty() && box.height() <= 30;
    };
    int channels = 1;
    for (int step = 0; step < 60; ++step) {
        const QImage before = screen_;
        const QRect from = ring_in_column(before);
        ASSERT_TRUE(key("Tab", not_as_on(before, frame_)));
        const QRect ring = ring_in_column(screen_);
        if (!ring.isEmpty()) {
            // Another channel: ringed elsewhere, or where the last was with the column scrolled under it.
            ASSERT_TRUE(ring != from || before.copy(ring) != screen_.copy(ring))
                << "Tab " << step + 1 << " left the same channel ringed"
                << keep_before_and_seen(before, screen_, "short-column-same");
            ++channels;
            continue;
        }
        if (switch_ringed(screen_)) continue;
        // Gone from the column, on to a control beside it and ringed there; otherwise a channel was
        // focused out of sight or cut by the column's edge.
        const QRect elsewhere = new_pixels_of(
            screen_, before, kDarkRing,
            QRect(column.right() + 1, frame_.y(), frame_.right() - column.right(), frame_.height()));
        ASSERT_FALSE(elsewhere.isEmpty()) << "Tab " << step + 1 << " in the column ringed nothing whole"
                                          << keep_before_and_seen(before, screen_, "short-column");
        break;
    }
    keep_for_a_look(screen_, "short-column-left");
    EXPECT_GE(channels, 4);
    EXPECT_GT(differing(first, screen_, column), column.width() * column.height() / 10)
        << "the column never scrolled";
}

// In a window 480 px high, a channel below the column's first screen ringed by Tab: Escape on the palette
// gives the keys back to that very channel, the column drawn as before; Home, End, Page Up and Page Down
// then each leave a row ringed whole in the column.
TEST_F(KeyboardTest, EscapeOnThePaletteRingsTheChannelDeepInTheColumnAgainAndPageKeysKeepARing) {
    ASSERT_TRUE(ring_a_channel_in_a_short_window());
    const QRect column = column_rect();
    const QImage first = screen_;
    // On down the column (its switch among the stops) until it has scrolled under a ringed channel.
    const auto deep_enough = [&] {
        return differing(first, screen_, column) > column.width() * column.height() / 10 &&
               !ring_in_column(screen_).isEmpty();
    };
    for (int step = 0; step < 20 && !deep_enough(); ++step)
        ASSERT_TRUE(key("Tab", not_as_on(screen_, frame_)));
    ASSERT_TRUE(deep_enough()) << "Tab never reached a channel below the column's first screen"
                               << keep_picture(screen_, "palette-escape-deep");
    const QImage deep = screen_;
    const QRect ring = ring_in_column(deep);
    ASSERT_TRUE(key("ctrl+k", palette_open()));
    ASSERT_TRUE(key("Escape", [&](const QImage& screen) {
        return palette_mark(screen, frame_) == std::nullopt && !ring_in_column(screen).isEmpty();
    })) << "Escape on the palette left no channel ringed";
    EXPECT_EQ(ring_in_column(screen_), ring) << keep_before_and_seen(deep, screen_, "palette-escape-column");
    EXPECT_TRUE(same_picture(deep.copy(column), screen_.copy(column), "palette-escape-column"));

    for (const char* page_key : {"Home", "End", "Prior", "Next"}) {
        const QImage before = screen_;
        ASSERT_TRUE(key(page_key, not_as_on(before, column), column)) << page_key << " moved nothing";
        EXPECT_FALSE(ring_in_column(screen_).isEmpty())
            << page_key << " left no channel ringed whole" << keep_before_and_seen(before, screen_, page_key);
    }
}

// Where a ring of `colour` is drawn round a filled track: its top side two pixels thick, a pixel of
// something else below it, then the track, over 10 columns at least; the top side's first pixel, none when
// no such ring is drawn in `area`.
std::optional<QPoint> ring_round_a_track(const QImage& screen, QRgb colour, const QRect& area) {
    const auto is = [&](int x, int y) { return (screen.pixel(x, y) & 0xffffff) == colour; };
    for (int y = area.top() + 2; y + 5 <= area.bottom(); ++y) {
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const bool side = is(x, y) && is(x, y + 1) && !is(x, y + 2) &&
                              screen.pixel(x, y + 3) == screen.pixel(x, y + 4) &&
                              screen.pixel(x, y + 3) != screen.pixel(x, y + 2) && !is(x, y - 1);
            run = side ? run + 1 : 0;
            if (run == 10) return QPoint(x - 9, y);
        }
    }
    return std::nullopt;
}

// A switch that is on, reached by Tab on the settings page, is ringed so it shows, in both themes: the ring
// stands out from the page by 3:1 at least, and the ring or the gap of the page's colour inside it from the
// switch's track by as much.
TEST_F(KeyboardTest, AFocusedSwitchThatIsOnIsRingedInBothThemes) {
    ASSERT_TRUE(
        start({"tavix://settings"}, [&](const QImage& screen) { return shows_settings(screen, frame_); }));
    const QRect page(frame_.x() + 56 + 240, frame_.y() + 40, frame_.width() - 296, frame_.height() - 40);
    const QPoint empty(frame_.right() - 60, frame_.center().y());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        if (dark) {
            const QColor light_background = screen_.pixelColor(empty);
            ASSERT_TRUE(palette("tema escuro", [&](const QImage& screen) {
                return !palette_mark(screen, frame_) && screen.pixelColor(empty) != light_background;
            }));
        }
        const QRgb ring_colour = dark ? kYellowRing : kDarkRing;
        // The page takes the keys; what the click draws settles first.
        ASSERT_TRUE(run({"mousemove", QString::number(empty.x()), QString::number(empty.y())}) &&
                    run({"click", "1"}));
        screen_ = wait_for_still_area(display_.name(), frame_, kStill);
        ASSERT_FALSE(screen_.isNull()) << "the window never settled after the click";
        // On, a switch's track is filled in the ring's own colour: the dark (light theme) or the yellow.
        const auto on_switch_ringed = [&](const QImage& screen) -> std::optional<QPoint> {
            const auto ring = ring_round_a_track(screen, ring_colour, page);
            if (!ring || (screen.pixel(ring->x(), ring->y() + 3) & 0xffffff) != ring_colour)
                return std::nullopt;
            return ring;
        };
        std::optional<QPoint> ringed;
        // Tab goes on from the first control in sight, through the page and out of it.
        for (int step = 0; step < 40 && !ringed; ++step) {
            ASSERT_TRUE(key("Tab", not_as_on(screen_, frame_)))
                << "Tab " << step + 1 << " changed nothing: the control it reached shows no mark";
            ringed = on_switch_ringed(screen_);
        }
        ASSERT_TRUE(ringed.has_value())
            << "no switch that is on was ringed" << keep_picture(screen_, "switch-on");
        keep_for_a_look(screen_, dark ? "switch-on-ringed-dark" : "switch-on-ringed-light");
        const QPoint side = *ringed + QPoint(5, 0);
        const QColor ring = screen_.pixelColor(side);
        const QColor background = screen_.pixelColor(side - QPoint(0, 2));
        const QColor gap = screen_.pixelColor(side + QPoint(0, 2));
        const QColor track = screen_.pixelColor(side + QPoint(0, 4));
        const double against_page = ui_kit::contrast_ratio(ring, background);
        const double against_track =
            std::max(ui_kit::contrast_ratio(ring, track), ui_kit::contrast_ratio(gap, track));
        std::cout << (dark ? "dark" : "light") << ": ring " << ring.name().toStdString() << " on "
                  << background.name().toStdString() << " " << against_page << ":1; gap "
                  << gap.name().toStdString() << " round the track " << track.name().toStdString() << " "
                  << against_track << ":1\n";
        EXPECT_GE(against_page, ui_kit::kRingContrast)
            << "the ring " << ring.name().toStdString() << " on " << background.name().toStdString();
        EXPECT_GE(against_track, ui_kit::kRingContrast)
            << "the ring " << ring.name().toStdString() << " and its gap " << gap.name().toStdString()
            << " round the track " << track.name().toStdString();
    }
}

// Shift+Tab from the composer walks the newest row backwards, each part ringed in turn: its "+", then its
// reaction chips right to left, then its toolbar's buttons above them, right to left. A reaction added by
// the keys first gives the row two chips; the react menu gives the keys back to its "+", ringed.
TEST_F(KeyboardTest, ShiftTabFromTheComposerReachesTheNewestRowsPlusChipsAndButtonsInOrder) {
    ASSERT_TRUE(start());
    const QPoint composer(frame_.x() + frame_.width() * 6 / 10, frame_.bottom() - 40);
    ASSERT_TRUE(run({"mousemove", QString::number(composer.x()), QString::number(composer.y())}) &&
                run({"click", "1"}));
    // The newest rows, right of the rail and the column, above the composer and its ring.
    const QRect rows(frame_.x() + 296, frame_.bottom() - 230, frame_.width() - 296, 160);
    // A ring drawn round a part of a row: new pixels of the ring's colour since `since`, a button's size.
    const auto part_ringed = [&](const QImage& since, const QImage& screen) -> std::optional<QRect> {
        const QRect box = new_pixels_of(screen, since, kDarkRing, rows);
        if (box.width() < 20 || box.height() < 20 || box.height() > 40) return std::nullopt;
        return box;
    };
    const QImage plain = screen_;
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        const auto plus = part_ringed(plain, screen);
        return plus && plus->width() <= 48;
    })) << "Shift+Tab from the composer did not ring the newest row's +";
    const QRect first_plus = *part_ringed(plain, screen_);
    ASSERT_TRUE(key("space", react_menu_open(plain))) << "the react menu did not open";
    ASSERT_TRUE(key("Down Return", [&](const QImage& screen) {
        return !react_menu_open(plain)(screen) && differing(screen, plain, rows) > 200;
    })) << "no reaction was drawn";
    keep_for_a_look(screen_, "row-reacted");
    const QImage menu_closed = screen_;
    // Back in the composer, ringed.
    ASSERT_TRUE(key("Tab", [&](const QImage& screen) { return rings_of(screen, frame_).composer; }))
        << "Tab from the + did not reach the composer";
    const QImage reacted = screen_;
    // What the Tab took from the row: the ring round the "+", right of the new chip, that the closed menu
    // gave the keys back to.
    const auto plus_after = part_ringed(reacted, menu_closed);
    EXPECT_TRUE(plus_after && plus_after->width() <= 48 && plus_after->left() > first_plus.left())
        << "the react menu did not give the keys back to the + with its ring"
        << keep_before_and_seen(menu_closed, reacted, "row-reacted-plus");
    const auto ringed = [&](const std::function<bool(const QRect&)>& where) {
        return [&, where](const QImage& screen) {
            const auto box = part_ringed(reacted, screen);
            return box && where(*box);
        };
    };
    const auto ring = [&] { return *part_ringed(reacted, screen_); };
    ASSERT_TRUE(key("shift+Tab", ringed([](const QRect& box) { return box.width() <= 48; })))
        << "Shift+Tab from the composer did not ring the newest row's +" << keep_picture(screen_, "row-plus");
    const QRect plus = ring();
    const auto on_line_left_of = [](const QRect& last) {
        return [last](const QRect& box) {
            // Rings of neighbours meet: the one drawn after lies left of the last one's middle.
            return box.right() < last.center().x() && std::abs(box.center().y() - last.center().y()) <= 4;
        };
    };
    // The chips, right to left on the +'s line, until a Shift+Tab rings a part above them.
    std::vector<QRect> chips;
    QRect last = plus;
    for (int step = 0; step < 10; ++step) {
        ASSERT_TRUE(key("shift+Tab", ringed([&](const QRect& box) {
                            return on_line_left_of(last)(box) || box.bottom() < plus.top();
                        })))
            << "Shift+Tab " << step + 2 << " rang neither the chip left of the last nor a part above"
            << keep_picture(screen_, "row-chip");
        last = ring();
        if (last.bottom() < plus.top()) break;
        chips.push_back(last);
    }
    EXPECT_EQ(chips.size(), 2U) << "the newest row's two chips were not each ringed";
    // The toolbar's buttons, right to left on its line, until a Shift+Tab leaves it.
    int buttons = 1;
    for (; buttons < 10; ++buttons) {
        const QRect button = ring();
        ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
            const auto box = new_pixels_of(screen, reacted, kDarkRing, rows);
            return box != button;
        }));
        const auto next = part_ringed(reacted, screen_);
        if (!next || !on_line_left_of(button)(*next)) break;
    }
    keep_for_a_look(screen_, "row-backwards");
    EXPECT_EQ(buttons, 3) << "the toolbar's three buttons were not each ringed, right to left";
}

// In a short window, Page Up from the newest row's "+" leaves the keys on a row in sight, ringed whole above
// "jump to latest"; Shift+Tab from there rings the "+" of the row above, and Enter, Down and Enter put the
// reaction on that row, in sight: the list changes on the ringed "+"'s line alone.
TEST_F(KeyboardTest, PageUpLeavesTheKeysInSightAndAPickReactsToTheRingedRow) {
    ASSERT_TRUE(start());
    ASSERT_TRUE(resize_to({frame_.width(), 520},
                          [this](const QImage& screen) { return shows_channel(screen, frame_); }));
    const QPoint composer(frame_.x() + frame_.width() * 6 / 10, frame_.bottom() - 40);
    ASSERT_TRUE(run({"mousemove", QString::number(composer.x()), QString::number(composer.y())}) &&
                run({"click", "1"}));
    // The rows the list shows, under the header, above the composer and "jump to latest".
    const QRect seen(frame_.x() + 296, frame_.y() + 90, frame_.width() - 296 - 8, frame_.height() - 90 - 108);
    // A ring round a part of a row: new pixels of the ring's colour since `since`, a button's size.
    const auto part_ringed = [&](const QImage& since, const QImage& screen, const QRect& area) {
        const QRect box = new_pixels_of(screen, since, kDarkRing, area);
        return box.width() >= 20 && box.width() <= 48 && box.height() >= 20 && box.height() <= 40 ? box
                                                                                                  : QRect();
    };
    const QImage plain = screen_;
    ASSERT_TRUE(key("shift+Tab", [&](const QImage& screen) {
        return !part_ringed(plain, screen, frame_).isEmpty();
    })) << "Shift+Tab from the composer did not ring the newest row's +";
    const QImage on_plus = screen_;
    // A row's ring: its top and bottom sides, as wide as the row, both in sight.
    const auto row_ringed = [&](const QImage& screen) { return long_runs_box(screen, kDarkRing, seen, 400); };
    ASSERT_TRUE(key("Prior", not_as_on(on_plus, seen))) << "Page Up did not move the conversation";
    keep_for_a_look(screen_, "page-up-keys");
    ASSERT_FALSE(row_ringed(screen_).isEmpty())
        << "after Page Up no row is ringed whole in sight" << keep_picture(screen_, "page-up-no-ring");
    const QImage on_row = screen_;
    ASSERT_TRUE(
        key("shift+Tab", [&](const QImage& screen) { return !part_ringed(on_row, screen, seen).isEmpty(); }))
        << "Shift+Tab did not ring the + of the row above" << keep_picture(screen_, "page-up-shift-tab");
    const QRect plus = part_ringed(on_row, screen_, seen);
    const QImage before = screen_;
    ASSERT_TRUE(key("Return", react_menu_open(before))) << "Enter on the ringed + opened no react menu";
    ASSERT_TRUE(key("Down Return",
                    [&](const QImage& screen) {
                        return !react_menu_open(before)(screen) && differing(screen, before, seen) > 100;
                    }))
        << "no reaction was drawn in sight" << keep_picture(screen_, "page-up-no-reaction");
    keep_for_a_look(screen_, "page-up-reacted");
    QRect changed;
    for (int y = seen.top(); y <= seen.bottom(); ++y) {
        for (int x = seen.left(); x <= seen.right(); ++x) {
            if (screen_.pixel(x, y) != before.pixel(x, y)) changed |= QRect(x, y, 1, 1);
        }
    }
    EXPECT_TRUE(changed.top() >= plus.top() - 4 && changed.bottom() <= plus.bottom() + 4)
        << "the list changed beyond the ringed +'s line"
        << keep_before_and_seen(before, screen_, "page-up-pick");
}

}  // namespace
}  // namespace process_tests
