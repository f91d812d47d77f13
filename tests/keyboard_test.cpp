// The real program driven by the keyboard alone after one click, under a private X server, read back from
// the screen.
#include <gtest/gtest.h>

#include <QColor>
#include <optional>
#include <utility>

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
        QProcessEnvironment x11;
        x11.insert("QT_QPA_PLATFORM", "xcb");
        x11.insert("DISPLAY", QString::fromStdString(display_.name()));
        program_ = std::make_unique<Program>(profile_, args, x11);
        std::vector<unsigned long> windows;
        ASSERT_TRUE(eventually([&] {
            windows = windows_of(display_.name(), program_->pid());
            return !windows.empty() || !program_->running();
        })) << program_->standard_error();
        ASSERT_FALSE(windows.empty()) << program_->standard_error();
        window_ = windows.front();
        ASSERT_TRUE(eventually([&] {
            frame_ = window_geometry(display_.name(), window_);
            return frame_.width() > 600;
        }));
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
        return run({"mousemove", QString::number(frame_.center().x()), QString::number(frame_.bottom() - 8)}) &&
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
    ASSERT_TRUE(run({"mousemove", QString::number(empty.x()), QString::number(empty.y())}) && run({"click", "1"}));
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

}  // namespace
}  // namespace process_tests
