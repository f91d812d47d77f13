// The conversation page of the real program under a private X server, driven with xdotool as a
// person's mouse and keys drive it, read back from the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <utility>
#include <vector>

#include "program.h"
#include "x_display.h"

namespace process_tests {
namespace {

// How long a part of the screen stays the same before it counts as drawn: far longer than a frame.
constexpr std::chrono::milliseconds kListStill{800};
constexpr std::chrono::milliseconds kKeysStill{300};

// Whether one pixel row of `image` holds at least `count` thin strokes at one pitch, as a run of "|"
// draws them: no other text of the example data does.
bool shows_bars(const QImage& image, int count) {
    for (int y = 0; y < image.height(); ++y) {
        // Ink: far from the row's first pixel, its background.
        const int background = qGray(image.pixel(0, y));
        std::vector<std::pair<int, int>> runs;  // start, width
        for (int x = 0; x < image.width();) {
            if (std::abs(qGray(image.pixel(x, y)) - background) < 60) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < image.width() && std::abs(qGray(image.pixel(x, y)) - background) >= 60) ++x;
            runs.emplace_back(start, x - start);
        }
        int streak = 1;
        for (std::size_t i = 2; i < runs.size(); ++i) {
            const int pitch = runs[i].first - runs[i - 1].first;
            const bool thin = runs[i].second <= 3 && runs[i - 1].second <= 3;
            streak = thin && pitch >= 3 && std::abs(pitch - (runs[i - 1].first - runs[i - 2].first)) <= 1
                         ? streak + 1
                         : 1;
            if (streak + 1 >= count) return true;
        }
    }
    return false;
}

// Where the keyboard's ring is drawn.
struct Rings {
    bool list = false;
    bool row = false;
    bool composer = false;
    bool operator==(const Rings&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rings& rings) {
    return out << "{list " << rings.list << ", row " << rings.row << ", composer " << rings.composer << "}";
}

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have_program("xdotool")) GTEST_SKIP() << "xdotool is missing";
        if (!display_.available()) GTEST_SKIP() << "Xvfb is not installed or did not start";
        QProcessEnvironment x11 = display_.environment();
        x11.insert("QT_QUICK_BACKEND", "software");
        program_ = std::make_unique<Program>(profile_, arguments(), x11);
        const auto shown = wait_for_wide_window(display_.name(), *program_, 600);
        ASSERT_TRUE(shown) << program_->standard_error();
        window_ = shown->id;
        frame_ = shown->frame;
        ASSERT_TRUE(settled(frame_, kKeysStill));
    }

    // More rows than fit in the first channel of the first server.
    [[nodiscard]] virtual QStringList arguments() const { return {"--items", "400"}; }
    bool run(const QStringList& args) { return xdotool(display_.name(), args); }
    bool keys(const QStringList& names) {
        QStringList args{"key", "--delay", "120"};
        args += names;
        return run(args) && typed();
    }
    // The keyboard's ring, in either theme, down `x` for a stretch of `rows`: the list's own inside its left
    // edge, a row's just left of the rows, the composer's left of its box.
    [[nodiscard]] bool ring_down(int x, int top, int bottom) const {
        int run = 0;
        for (int y = top; y < bottom; ++y) {
            const QRgb pixel = screen_.pixel(x, y) & 0xffffff;
            run = pixel == 0x16140e || pixel == 0xffd700 ? run + 1 : 0;
            if (run >= 12) return true;
        }
        return false;
    }
    [[nodiscard]] Rings rings() const {
        const int left = conversation_left();
        const int list_top = frame_.y() + 100;
        const int list_bottom = frame_.bottom() - 90;
        return {ring_down(left, list_top, list_bottom) || ring_down(left + 1, list_top, list_bottom),
                ring_down(left + 9, list_top, list_bottom) || ring_down(left + 10, list_top, list_bottom),
                ring_down(left + 17, frame_.bottom() - 64, frame_.bottom() - 16) ||
                    ring_down(left + 18, frame_.bottom() - 64, frame_.bottom() - 16)};
    }
    // Right of the rail (3.5 rem) and the column (15 rem).
    [[nodiscard]] int conversation_left() const { return frame_.x() + 56 + 240; }
    // The strip right above the composer, where the reply bar shows.
    [[nodiscard]] QRect above_composer() const {
        return {conversation_left() + 20, frame_.bottom() - 100, 300, 30};
    }
    // The newest rows, right above the composer.
    [[nodiscard]] QRect bottom_rows() const {
        return {conversation_left() + 20, frame_.bottom() - 230, frame_.right() - conversation_left() - 40,
                160};
    }
    // The right end of the header, where the thread panel's title stands while it is open.
    [[nodiscard]] QRect header_end() const { return {frame_.right() - 320, frame_.y() + 44, 300, 40}; }
    // The message list's part of the window: right of the rail and the column, above the composer.
    [[nodiscard]] QRect list_area() const {
        return {frame_.x() + frame_.width() * 2 / 5, frame_.y() + frame_.height() / 5, frame_.width() / 2,
                frame_.height() / 2};
    }
    // The screen once `area` of it has stayed the same for `still`, so that scrolling and drawing have
    // ended there.
    bool settled(const QRect& area, std::chrono::milliseconds still) {
        QImage last;
        auto still_since = std::chrono::steady_clock::now();
        return eventually(
            [&] {
                const QImage now = grab_screen(display_.name());
                const QImage part = now.copy(area);
                if (now.isNull() || part != last) {
                    last = part;
                    still_since = std::chrono::steady_clock::now();
                    return false;
                }
                screen_ = now;
                return std::chrono::steady_clock::now() - still_since >= still;
            },
            std::chrono::seconds(30));
    }
    // After keys: once the screen has changed and then settled. A text cursor blinks twice a second, so
    // the whole screen is still only for shorter than that.
    bool typed() {
        const QImage before = screen_;
        eventually([&] { return grab_screen(display_.name()) != before; }, std::chrono::seconds(10));
        return settled(frame_, kKeysStill);
    }
    // After opening another channel: once `area` no longer shows `before`, the last channel's drawing,
    // and has settled. Stillness alone is not enough: a loaded machine can keep the old channel on screen,
    // still, for longer than the settle time.
    bool shows_another(const QRect& area, const QImage& before) {
        return eventually([&] { return grab_screen(display_.name()).copy(area) != before; }) &&
               settled(area, kListStill);
    }
    [[nodiscard]] QImage list_pixels() const { return screen_.copy(list_area()); }
    // The "Go to" palette, the channel's name, Return.
    bool open_from_palette(const QString& channel) {
        return run({"key", "--delay", "50", "ctrl+k"}) && typed() &&
               run({"type", "--delay", "50", channel}) && typed() && run({"key", "Return"}) && typed();
    }
    // The channel composer's box at the bottom of the conversation, and "jump to latest" just above it.
    [[nodiscard]] QRect composer_area() const {
        return {frame_.x() + frame_.width() * 3 / 10, frame_.bottom() - 58, frame_.width() * 6 / 10, 36};
    }
    [[nodiscard]] QPoint jump_to_latest() const {
        return {frame_.x() + frame_.width() * 615 / 1000, frame_.bottom() - 85};
    }
    bool click_at(QPoint at) {
        return run({"mousemove", QString::number(at.x()), QString::number(at.y())}) && run({"click", "1"});
    }
    // Wheel notches over the list: button 4 scrolls up, 5 down. With `moves`, once the list has moved;
    // the check that follows fails if it never did.
    bool wheel(int button, int notches, bool moves = false) {
        const QPoint over = list_area().center();
        const QImage before = list_pixels();
        if (!run({"mousemove", QString::number(over.x()), QString::number(over.y())}) ||
            !run({"click", "--repeat", QString::number(notches), "--delay", "30", QString::number(button)}))
            return false;
        if (moves) {
            eventually([&] { return grab_screen(display_.name()).copy(list_area()) != before; },
                       std::chrono::seconds(10));
        }
        return settled(list_area(), kListStill);
    }
    void save(const char* name) {
        const QString folder = qEnvironmentVariable("TAVIX_PROCESS_SCREENSHOTS");
        if (!folder.isEmpty()) screen_.save(folder + "/" + QString::fromLatin1(name));
    }

    XDisplay display_;
    Profile profile_;
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    QRect frame_;
    QImage screen_;
};

TEST_F(ConversationTest, TheWheelScrollsTheConversationAndTheEndHoldsIt) {
    // The "Go to" palette opens the channel, as a person would reach it from the keyboard.
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(open_from_palette("geral"));
    ASSERT_TRUE(wheel(5, 1));
    save("conversation-end.png");
    const QImage end = list_pixels();

    // At the end the wheel has nowhere further down to go.
    ASSERT_TRUE(wheel(5, 3));
    EXPECT_EQ(list_pixels(), end) << "the list was not at its end";

    // Up: the rows move, again and again, towards the top.
    ASSERT_TRUE(wheel(4, 8, true));
    save("conversation-up.png");
    const QImage up = list_pixels();
    EXPECT_NE(up, end) << "the wheel did not scroll the list";
    ASSERT_TRUE(wheel(4, 8, true));
    EXPECT_NE(list_pixels(), up) << "a second turn of the wheel did not scroll it further";

    // Back down to the end: there the wheel has nowhere further to go again.
    ASSERT_TRUE(wheel(5, 200, true));
    const QImage back = list_pixels();
    EXPECT_NE(back, up);
    ASSERT_TRUE(wheel(5, 3));
    EXPECT_EQ(list_pixels(), back) << "the wheel did not bring the list back to its end";

    save("conversation-back.png");
}

// A person's first message: a click into the composer, away from its text, gives it the keys; the box
// grows with the lines typed; Return puts the message on screen. In the channel shown at start, in one
// opened from the palette and in one clicked in the column.
TEST_F(ConversationTest, AClickAnywhereInTheComposerGivesItTheKeysAndReturnShowsTheMessage) {
    // The centre column right of the rail (3.5 rem) and the column (15 rem), under the title bar and the
    // header, down to the composer box: 20 px in from each side, 16 px above the window's bottom, one
    // line (48 px) high while empty.
    const int left = frame_.x() + 56 + 240;
    const QRect box(left + 20, frame_.bottom() - 16 - 48, frame_.right() - 20 - (left + 20), 48);
    const QRect conversation(left, frame_.y() + 40 + 48, frame_.right() - left, box.top() - frame_.y() - 88);
    // Three lines make the box two lines taller: up to here.
    const QRect grown = box.adjusted(0, -40, 0, 0);
    const QPoint above(box.left() + box.width() * 2 / 3, box.top() - 20);
    const QString bars(40, QLatin1Char('|'));
    const auto send_lines = [&](const char* where, const char* typed_shot) {
        SCOPED_TRACE(where);
        ASSERT_FALSE(shows_bars(screen_.copy(conversation), 30))
            << "the bars are on screen before they were sent";
        // Two thirds along the empty box: far right of its placeholder, where the box is bare.
        const QPoint click(box.left() + box.width() * 2 / 3, box.center().y());
        const QRgb inside = screen_.pixel(click);
        ASSERT_NE(screen_.pixel(above), inside) << "the box reaches higher than one line";
        ASSERT_TRUE(run({"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"}));
        for (const QString& line : {QStringLiteral("um"), QStringLiteral("dois")}) {
            ASSERT_TRUE(run({"type", "--delay", "20", line}));
            ASSERT_TRUE(run({"key", "shift+Return"}));
        }
        ASSERT_TRUE(run({"type", "--delay", "20", bars}));
        ASSERT_TRUE(typed());
        save(typed_shot);
        EXPECT_TRUE(shows_bars(screen_.copy(grown), 30)) << "the typed text is not in the box";
        EXPECT_EQ(screen_.pixel(above), inside) << "the box did not grow with its three lines";
        ASSERT_TRUE(run({"key", "Return"}));
        ASSERT_TRUE(typed());
        // The sent row may now stand right above the box, where the grown box was.
        EXPECT_FALSE(shows_bars(screen_.copy(box), 30)) << "the composer kept the text";
        EXPECT_NE(screen_.pixel(above), inside) << "the emptied box stayed tall";
        EXPECT_TRUE(shows_bars(screen_.copy(conversation), 30)) << "the message is not on screen";
    };
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    send_lines("#geral, open at start", "composer-three-lines-start.png");
    const QImage geral = screen_.copy(conversation);
    ASSERT_TRUE(open_from_palette("clipes"));
    ASSERT_TRUE(shows_another(conversation, geral));
    send_lines("#clipes, from the palette", "composer-three-lines.png");
    save("composer-sent-palette.png");

    // "avisos", the third channel of the column, under the server's rooms.
    const QImage clipes = screen_.copy(conversation);
    ASSERT_TRUE(run(
        {"mousemove", QString::number(frame_.x() + 116), QString::number(frame_.y() + 474), "click", "1"}));
    ASSERT_TRUE(shows_another(conversation, clipes));
    send_lines("#avisos, from the column", "composer-three-lines-column.png");
    save("composer-sent-column.png");
}

// Reading history while writing: Page Up and Page Down move the conversation by pages while the cursor
// stays in the composer, and the draft and its cursor are as they were. End in the list and "jump to
// latest" bring the list back to its end.
TEST_F(ConversationTest, PageKeysInTheComposerPageTheConversationAndLeaveTheDraft) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    // The end, with the pointer resting on the list (a row shows its toolbar) and then on the composer.
    ASSERT_TRUE(wheel(5, 1));
    const QImage end_under_pointer = list_pixels();
    ASSERT_TRUE(click_at(composer_area().center()));
    ASSERT_TRUE(run({"type", "--delay", "50", "ola mundo"}));
    ASSERT_TRUE(run({"key", "--delay", "50", "Left", "Left", "Left"}));
    ASSERT_TRUE(typed());
    ASSERT_TRUE(settled(list_area(), kListStill));
    const QImage end = list_pixels();

    ASSERT_TRUE(run({"key", "Prior"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    const QImage one_page = list_pixels();
    EXPECT_NE(one_page, end) << "Page Up did not move the conversation";
    ASSERT_TRUE(run({"key", "Prior"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    const QImage two_pages = list_pixels();
    EXPECT_NE(two_pages, one_page) << "a second Page Up did not move it further";
    save("conversation-page-up.png");
    ASSERT_TRUE(run({"key", "Next"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    EXPECT_NE(list_pixels(), two_pages) << "Page Down did not move the conversation";
    EXPECT_NE(list_pixels(), end);

    // The cursor is where it was: a letter typed now lands inside the word. A click on the list takes the
    // keys (and the blinking cursor) from the composer.
    ASSERT_TRUE(run({"type", "X"}));
    ASSERT_TRUE(typed());
    ASSERT_TRUE(click_at(list_area().center()));
    ASSERT_TRUE(settled(frame_, kKeysStill));
    const QImage draft = screen_.copy(composer_area());
    save("conversation-draft.png");

    // End in the list: back at the end, as it was before the keys.
    ASSERT_TRUE(run({"key", "End"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    EXPECT_EQ(list_pixels(), end_under_pointer) << "End did not bring the list back to its end";

    // Away again, then "jump to latest".
    ASSERT_TRUE(run({"key", "Prior"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    ASSERT_NE(list_pixels(), end_under_pointer);
    ASSERT_TRUE(click_at(jump_to_latest()));
    ASSERT_TRUE(run(
        {"mousemove", QString::number(list_area().center().x()), QString::number(list_area().center().y())}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    EXPECT_EQ(list_pixels(), end_under_pointer)
        << "\"jump to latest\" did not bring the list back to its end";

    // The draft as the same keys without the pages would have left it.
    ASSERT_TRUE(click_at(composer_area().center()));
    ASSERT_TRUE(run({"key", "ctrl+a"}));
    ASSERT_TRUE(run({"type", "--delay", "50", "ola muXndo"}));
    ASSERT_TRUE(typed());
    ASSERT_TRUE(click_at(list_area().center()));
    ASSERT_TRUE(settled(frame_, kKeysStill));
    EXPECT_EQ(screen_.copy(composer_area()), draft) << "the draft or its cursor changed";
}

// One click, then the keys alone, as a keyboard user meets the conversation: the newest row, which has no
// reactions, is reacted to, its thread opened and closed, and replied to, each step read from the screen.
// A mouse press draws no ring; each Tab draws one, and only one.
TEST_F(ConversationTest, TheKeysAloneReactToOpenTheThreadOfAndReplyToARowWithoutReactions) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(click_at(composer_area().center()));
    ASSERT_TRUE(settled(frame_, kKeysStill));
    EXPECT_EQ(rings(), Rings{}) << "a mouse press drew a ring";
    const QImage start = screen_;

    // Shift+Tab from the composer: the newest row, ringed, with its toolbar (react, reply, open thread).
    ASSERT_TRUE(keys({"shift+Tab"}));
    save("keys-row.png");
    EXPECT_EQ(rings(), (Rings{.row = true}));

    // React: the toolbar's first button, its menu, the first reaction, drawn under the row.
    ASSERT_TRUE(keys({"Tab", "space"}));
    save("keys-react-menu.png");
    ASSERT_TRUE(keys({"Down", "Return"}));
    save("keys-reacted.png");
    EXPECT_NE(screen_.copy(bottom_rows()), start.copy(bottom_rows())) << "no reaction drawn";

    // The react button kept the keys: two Tabs on, the thread opens at the right.
    ASSERT_TRUE(keys({"Tab", "Tab", "space"}));
    save("keys-thread.png");
    EXPECT_NE(screen_.copy(header_end()), start.copy(header_end())) << "the thread panel did not open";
    // From its composer back to its close button: the also-send switch, the thread's row, close. The
    // keys go back to the channel's composer.
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"}));
    save("keys-thread-closed.png");
    EXPECT_EQ(screen_.copy(header_end()), start.copy(header_end())) << "the thread panel did not close";

    // Reply: back to the row, its second button; the bar shows above the composer, which takes the keys.
    ASSERT_TRUE(keys({"shift+Tab", "Tab", "Tab", "space"}));
    save("keys-replying.png");
    EXPECT_NE(screen_.copy(above_composer()), start.copy(above_composer())) << "no reply bar";
    ASSERT_TRUE(run({"type", "--delay", "50", "ok"}));
    const QImage replying = screen_;
    ASSERT_TRUE(keys({"Return"}));
    save("keys-replied.png");
    EXPECT_NE(screen_.copy(bottom_rows()), replying.copy(bottom_rows())) << "the reply is not on screen";
}

// "Jump to latest" hides itself as it takes the list to the end: the keys go on to the composer, where a
// typed letter lands.
TEST_F(ConversationTest, AfterJumpToLatestATypedLetterLandsInTheComposer) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(click_at(composer_area().center()));
    ASSERT_TRUE(run({"key", "Prior"}));
    ASSERT_TRUE(settled(list_area(), kListStill));
    ASSERT_TRUE(click_at(jump_to_latest()));
    ASSERT_TRUE(settled(list_area(), kListStill));
    ASSERT_TRUE(run({"mousemove", QString::number(frame_.x() + 20), QString::number(frame_.y() + 20)}));
    ASSERT_TRUE(settled(frame_, kKeysStill));
    const QImage before = screen_.copy(composer_area());
    ASSERT_TRUE(run({"type", "--delay", "50", "xyz"}));
    ASSERT_TRUE(typed());
    EXPECT_NE(screen_.copy(composer_area()), before) << "the letters went nowhere";
}

// A press on the composer's padding gives the input the keys: left of the text, under it, beside the send
// button. The list holds the keys before each press.
TEST_F(ConversationTest, APressOnTheComposersPaddingGivesTheInputTheKeys) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    const int left = conversation_left();
    const QRect box(left + 20, frame_.bottom() - 16 - 48, frame_.right() - 20 - (left + 20), 48);
    const std::vector<std::pair<const char*, QPoint>> presses = {
        {"left of the text", {box.left() + 3, box.center().y()}},
        {"under the text", {box.left() + box.width() / 3, box.bottom() - 2}},
        {"beside the send button", {box.right() - 48, box.center().y()}},
    };
    for (const auto& [where, at] : presses) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(click_at(list_area().center()));
        ASSERT_TRUE(settled(frame_, kKeysStill));
        const QImage before = screen_.copy(box);
        ASSERT_TRUE(click_at(at));
        ASSERT_TRUE(run({"type", "--delay", "50", "abc"}));
        ASSERT_TRUE(typed());
        EXPECT_NE(screen_.copy(box), before) << "the letters went nowhere";
        ASSERT_TRUE(run({"key", "ctrl+a", "BackSpace"}));
        ASSERT_TRUE(typed());
    }
}

// The example channel as it ships, whose newest row has a reaction of someone else's.
class ShippedConversationTest : public ConversationTest {
protected:
    [[nodiscard]] QStringList arguments() const override { return {}; }
};

// Space on a chip changes its count and leaves the chip the keys: a second Space takes it back.
TEST_F(ShippedConversationTest, SpaceOnAChipKeepsItTheKeys) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(click_at(composer_area().center()));
    ASSERT_TRUE(settled(frame_, kKeysStill));
    // The newest row, then its toolbar's three buttons, then its chip.
    ASSERT_TRUE(keys({"shift+Tab", "Tab", "Tab", "Tab", "Tab"}));
    save("chip-focused.png");
    const QImage chip = screen_.copy(bottom_rows());
    ASSERT_TRUE(keys({"space"}));
    save("chip-toggled.png");
    ASSERT_NE(screen_.copy(bottom_rows()), chip) << "Space did not react";
    ASSERT_TRUE(keys({"space"}));
    EXPECT_EQ(screen_.copy(bottom_rows()), chip) << "the chip lost the keys";
}

}  // namespace
}  // namespace process_tests
