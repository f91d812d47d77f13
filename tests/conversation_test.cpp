// The conversation page of the real program under a private X server, driven with xdotool as a
// person's mouse and keys drive it, read back from the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pictures.h"
#include "program.h"
#include "screens.h"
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

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!can_run_here(display_, {"xdotool"})) return;
        QProcessEnvironment x11 = display_.environment();
        x11.insert("QT_QUICK_BACKEND", "software");
        for (const auto& [name, value] : more_environment()) x11.insert(name, value);
        program_ = std::make_unique<Program>(profile_, arguments(), x11);
        const auto shown = wait_for_wide_window(display_.name(), *program_, 600);
        ASSERT_TRUE(shown) << program_->standard_error();
        window_ = shown->id;
        frame_ = shown->frame;
        const ScreenWait wait = wait_for_state(
            display_.name(), [&](const QImage& screen) { return shows_channel(screen, frame_); }, frame_,
            kKeysStill);
        screen_ = wait.shown;
        ASSERT_FALSE(screen_.isNull()) << "the channel was never drawn" << keep_picture(wait.last, "start");
    }

    // More rows than fit in the first channel of the first server.
    [[nodiscard]] virtual QStringList arguments() const { return {"--items", "400"}; }
    [[nodiscard]] virtual std::vector<std::pair<QString, QString>> more_environment() const { return {}; }
    bool run(const QStringList& args) { return xdotool(display_.name(), args); }
    bool type(const QString& text) { return type_text(display_.name(), text); }
    // Makes `action` once and waits until the screen shows what it leads to, then until `area` settles;
    // the settled screen is `screen_`.
    ::testing::AssertionResult after(const std::function<bool()>& action, const Shows& shows,
                                     const QRect& area, std::chrono::milliseconds still) {
        return act_and_see(display_.name(), action, shows, area, still, std::to_string(++step_), screen_);
    }
    // Presses the keys `names` once, then as after().
    ::testing::AssertionResult keys(const QStringList& names, const Shows& shows) {
        QStringList args{"key", "--delay", "120"};
        args += names;
        return after([&] { return run(args); }, shows, frame_, kKeysStill);
    }
    [[nodiscard]] Rings rings() const { return rings_of(screen_, frame_); }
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
    // The composer's text, a caret aside, otherwise than now.
    [[nodiscard]] Shows composer_text_changed() const {
        return
            [this, now = screen_](const QImage& screen) { return !same_text(now, screen, composer_box()); };
    }
    // The composer's caret, drawn once since the wait began: it may blink off again meanwhile.
    [[nodiscard]] Shows composer_caret() const {
        return [this, seen = false](const QImage& screen) mutable {
            seen = seen || shows_caret(screen, composer_box());
            return seen;
        };
    }
    // Once the composer draws no caret, after a click elsewhere took the keys. A caret that blinks is off
    // for a moment too, which is all the pictures of the composer taken then need.
    bool caret_gone() {
        screen_ = wait_for_screen(
            display_.name(), [&](const QImage& screen) { return !shows_caret(screen, composer_box()); },
            frame_, kKeysStill);
        return !screen_.isNull();
    }
    // After opening another channel: once `area` no longer shows `before`, the last channel's drawing,
    // and has settled.
    bool shows_another(const QRect& area, const QImage& before) {
        screen_ = wait_for_screen(
            display_.name(), [&](const QImage& screen) { return screen.copy(area) != before; }, area,
            kListStill);
        return !screen_.isNull();
    }
    [[nodiscard]] QImage list_pixels() const { return screen_.copy(list_area()); }
    // The "Go to" palette, the channel's name, Return: once the palette has closed.
    ::testing::AssertionResult open_from_palette(const QString& channel) {
        if (auto opened = keys(
                {"ctrl+k"}, [&](const QImage& screen) { return palette_mark(screen, frame_).has_value(); });
            !opened)
            return opened;
        if (!type(channel)) return ::testing::AssertionFailure() << "typing failed";
        return keys({"Return"},
                    [&](const QImage& screen) { return !palette_mark(screen, frame_).has_value(); });
    }
    // The channel composer's box at the bottom of the conversation, and "jump to latest" just above it.
    [[nodiscard]] QRect composer_area() const {
        return {frame_.x() + frame_.width() * 3 / 10, frame_.bottom() - 58, frame_.width() * 6 / 10, 36};
    }
    // The whole of the empty composer's box, where its text and caret are drawn.
    [[nodiscard]] QRect composer_box() const {
        return {conversation_left() + 20, frame_.bottom() - 16 - 48,
                frame_.right() - 20 - (conversation_left() + 20), 48};
    }
    [[nodiscard]] QPoint jump_to_latest() const {
        return {frame_.x() + frame_.width() * 615 / 1000, frame_.bottom() - 85};
    }
    bool click_at(QPoint at) {
        return run({"mousemove", QString::number(at.x()), QString::number(at.y())}) && run({"click", "1"});
    }
    // Wheel notches over the list: button 4 scrolls up, 5 down, once the list has moved and settled.
    ::testing::AssertionResult wheel(int button, int notches) {
        return after([&] { return turn_wheel(button, notches); }, not_as_on(screen_, list_area()),
                     list_area(), kListStill);
    }
    // Wheel notches where the list has nowhere further to go: nothing shows that they were taken, so the
    // list staying the same for kListStill after them is what is looked at.
    bool wheel_at_the_end(int button, int notches) {
        if (!turn_wheel(button, notches)) return false;
        screen_ = wait_for_still_area(display_.name(), list_area(), kListStill);
        return !screen_.isNull();
    }
    bool turn_wheel(int button, int notches) {
        const QPoint over = list_area().center();
        return run({"mousemove", QString::number(over.x()), QString::number(over.y())}) &&
               run({"click", "--repeat", QString::number(notches), "--delay", "30", QString::number(button)});
    }

    XDisplay display_;
    Profile profile_;
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    QRect frame_;
    QImage screen_;
    int step_ = 0;
};

TEST_F(ConversationTest, TheWheelScrollsTheConversationAndTheEndHoldsIt) {
    // The "Go to" palette opens the channel, as a person would reach it from the keyboard.
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(open_from_palette("geral"));
    // The channel opens at its end: the wheel has nowhere further down to go.
    ASSERT_TRUE(wheel_at_the_end(5, 1));
    keep_for_a_look(screen_, "conversation-end");
    const QImage end = list_pixels();
    ASSERT_TRUE(wheel_at_the_end(5, 3));
    EXPECT_TRUE(same_picture(end, list_pixels(), "at-the-end")) << "the list was not at its end";

    // Up: the rows move, again and again, towards the top.
    ASSERT_TRUE(wheel(4, 8)) << "the wheel did not scroll the list";
    keep_for_a_look(screen_, "conversation-up");
    const QImage up = list_pixels();
    EXPECT_TRUE(different_pictures(end, up, "up"));
    ASSERT_TRUE(wheel(4, 8)) << "a second turn of the wheel did not scroll it further";

    // Back down to the end: there the wheel has nowhere further to go again.
    ASSERT_TRUE(wheel(5, 200));
    const QImage back = list_pixels();
    EXPECT_TRUE(different_pictures(up, back, "back"));
    ASSERT_TRUE(wheel_at_the_end(5, 3));
    EXPECT_TRUE(same_picture(back, list_pixels(), "back-at-the-end"))
        << "the wheel did not bring the list back to its end";
    keep_for_a_look(screen_, "conversation-back");
}

// A person's first message: a click into the composer, away from its text, gives it the keys; the box
// grows with the lines typed; Return puts the message on screen. In the channel shown at start, in one
// opened from the palette and in one clicked in the column.
TEST_F(ConversationTest, AClickAnywhereInTheComposerGivesItTheKeysAndReturnShowsTheMessage) {
    // The centre column right of the rail (3.5 rem) and the column (15 rem), under the title bar and the
    // header, down to the composer box: 20 px in from each side, 16 px above the window's bottom, one
    // line (48 px) high while empty.
    const int left = frame_.x() + 56 + 240;
    const QRect box = composer_box();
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
        // The typed text, in the box grown to its three lines.
        ASSERT_TRUE(after(
            [&] {
                if (!run({"mousemove", QString::number(click.x()), QString::number(click.y()), "click", "1"}))
                    return false;
                for (const QString& line : {QStringLiteral("um"), QStringLiteral("dois")}) {
                    if (!type(line) || !run({"key", "shift+Return"})) return false;
                }
                return type(bars);
            },
            [&](const QImage& screen) { return shows_bars(screen.copy(grown), 30); }, frame_, kKeysStill))
            << "the typed text is not in the box";
        keep_for_a_look(screen_, typed_shot);
        EXPECT_EQ(screen_.pixel(above), inside) << "the box did not grow with its three lines";
        // The message on screen, above the box, and the box emptied.
        ASSERT_TRUE(after([&] { return run({"key", "Return"}); },
                          [&](const QImage& screen) {
                              return shows_bars(screen.copy(conversation), 30) &&
                                     !shows_bars(screen.copy(box), 30);
                          },
                          frame_, kKeysStill))
            << "the message is not on screen, or the composer kept the text";
        // The sent row may now stand right above the box, where the grown box was.
        EXPECT_NE(screen_.pixel(above), inside) << "the emptied box stayed tall";
    };
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    send_lines("#geral, open at start", "composer-three-lines-start");
    const QImage geral = screen_.copy(conversation);
    ASSERT_TRUE(open_from_palette("clipes"));
    ASSERT_TRUE(shows_another(conversation, geral));
    send_lines("#clipes, from the palette", "composer-three-lines");
    keep_for_a_look(screen_, "composer-sent-palette");

    // "avisos", the third channel of the column, under the server's rooms.
    const QImage clipes = screen_.copy(conversation);
    ASSERT_TRUE(run(
        {"mousemove", QString::number(frame_.x() + 116), QString::number(frame_.y() + 474), "click", "1"}));
    ASSERT_TRUE(shows_another(conversation, clipes));
    send_lines("#avisos, from the column", "composer-three-lines-column");
    keep_for_a_look(screen_, "composer-sent-column");
}

// Reading history while writing: Page Up and Page Down move the conversation by pages while the cursor
// stays in the composer, and the draft and its cursor are as they were. End in the list and "jump to
// latest" bring the list back to its end.
TEST_F(ConversationTest, PageKeysInTheComposerPageTheConversationAndLeaveTheDraft) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    // The end, with the pointer resting on the list (a row shows its toolbar) and then on the composer.
    ASSERT_TRUE(wheel_at_the_end(5, 1));
    const QImage end_under_pointer = list_pixels();
    // The pointer leaves the list (the row's toolbar goes) and the composer takes the keys.
    ASSERT_TRUE(after(
        [&] {
            return click_at(composer_area().center()) && type("ola mundo") &&
                   run({"key", "--delay", "50", "Left", "Left", "Left"});
        },
        [&, caret = composer_caret()](const QImage& screen) {
            const bool keys_taken = caret(screen);
            return keys_taken && screen.copy(list_area()) != end_under_pointer;
        },
        list_area(), kListStill));
    const QImage end = list_pixels();

    // Each page key once the list has moved and settled.
    const auto page = [&](const char* key) {
        return after([&] { return run({"key", key}); }, not_as_on(screen_, list_area()), list_area(),
                     kListStill);
    };
    ASSERT_TRUE(page("Prior")) << "Page Up did not move the conversation";
    const QImage one_page = list_pixels();
    ASSERT_TRUE(page("Prior")) << "a second Page Up did not move it further";
    const QImage two_pages = list_pixels();
    keep_for_a_look(screen_, "conversation-page-up");
    ASSERT_TRUE(page("Next")) << "Page Down did not move the conversation";
    EXPECT_TRUE(different_pictures(end, list_pixels(), "paged-down"));
    EXPECT_TRUE(different_pictures(one_page, two_pages, "two-pages"));

    // The cursor is where it was: a letter typed now lands inside the word. A click on the list takes the
    // keys (and the cursor) from the composer.
    ASSERT_TRUE(after([&] { return type("X"); }, composer_text_changed(), frame_, kKeysStill))
        << "the letter went nowhere";
    ASSERT_TRUE(click_at(list_area().center()));
    ASSERT_TRUE(caret_gone()) << "the composer kept the cursor";
    const QImage draft = screen_.copy(composer_area());
    keep_for_a_look(screen_, "conversation-draft");

    // End in the list: back at the end, as it was before the keys.
    ASSERT_TRUE(after([&] { return run({"key", "End"}); },
                      [&](const QImage& screen) { return screen.copy(list_area()) == end_under_pointer; },
                      list_area(), kListStill))
        << "End did not bring the list back to its end";
    // Away again, then "jump to latest".
    ASSERT_TRUE(page("Prior"));
    ASSERT_TRUE(after(
        [&] {
            return click_at(jump_to_latest()) && run({"mousemove", QString::number(list_area().center().x()),
                                                      QString::number(list_area().center().y())});
        },
        [&](const QImage& screen) { return screen.copy(list_area()) == end_under_pointer; }, list_area(),
        kListStill))
        << "\"jump to latest\" did not bring the list back to its end";

    // The draft as the same keys without the pages would have left it.
    ASSERT_TRUE(click_at(composer_area().center()) && run({"key", "ctrl+a"}) && type("ola muXndo") &&
                click_at(list_area().center()));
    const ScreenWait drawn = wait_for_state(
        display_.name(), [&](const QImage& screen) { return screen.copy(composer_area()) == draft; }, frame_,
        kKeysStill);
    EXPECT_FALSE(drawn.shown.isNull()) << "the draft or its cursor changed"
                                       << keep_pictures(draft, drawn.last.copy(composer_area()), "draft");
}

// One click, then the keys alone, as a keyboard user meets the conversation: the newest row, which has no
// reactions, is reacted to, its thread opened and closed, and replied to, each step read from the screen.
// A mouse press draws no ring; each Tab draws one, and only one.
TEST_F(ConversationTest, TheKeysAloneReactToOpenTheThreadOfAndReplyToARowWithoutReactions) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(
        after([&] { return click_at(composer_area().center()); }, composer_caret(), frame_, kKeysStill))
        << "the click did not give the composer the keys";
    EXPECT_EQ(rings(), Rings{}) << "a mouse press drew a ring";
    const QImage start = screen_;

    // Shift+Tab from the composer walks the newest row's parts backwards (open thread, reply, react), then
    // reaches the row itself, ringed, with its toolbar.
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab"},
                     [&](const QImage& screen) { return rings_of(screen, frame_).row; }));
    keep_for_a_look(screen_, "keys-row");
    EXPECT_EQ(rings(), (Rings{.row = true}));

    // React: the toolbar's first button, its menu (in the menus' colour), the first reaction, drawn under
    // the row.
    const auto menu_open = [&](const QImage& screen) {
        return pixels_in(screen, 0xebe9e3, frame_) > pixels_in(start, 0xebe9e3, frame_) + 100 * 100;
    };
    ASSERT_TRUE(keys({"Tab", "space"}, menu_open)) << "no react menu";
    keep_for_a_look(screen_, "keys-react-menu");
    ASSERT_TRUE(keys({"Down", "Return"}, [&](const QImage& screen) {
        return !menu_open(screen) && screen.copy(bottom_rows()) != start.copy(bottom_rows());
    })) << "no reaction drawn";
    keep_for_a_look(screen_, "keys-reacted");

    // The react button kept the keys: two Tabs on, the thread opens at the right.
    ASSERT_TRUE(keys({"Tab", "Tab", "space"}, not_as_on(start, header_end())))
        << "the thread panel did not open";
    keep_for_a_look(screen_, "keys-thread");
    // From its composer back to its close button, one stop at a time: the also-send switch, the thread's
    // row and its parts, then the close button, ringed at the header's end. Each Shift+Tab is a step of
    // the walk, made once. Space there closes it, and the keys go back to the channel's composer.
    const QImage thread_open = screen_;
    const auto close_ringed = [&](const QImage& screen) {
        return pixels_in(screen, 0x16140e, header_end()) >
               pixels_in(thread_open, 0x16140e, header_end()) + 40;
    };
    for (int step = 0; step < 12 && !close_ringed(screen_); ++step) {
        ASSERT_TRUE(keys({"shift+Tab"}, not_as_on(screen_, frame_)))
            << "Shift+Tab " << step + 1 << " drew nothing";
    }
    ASSERT_TRUE(close_ringed(screen_)) << "Shift+Tab never reached the thread's close button";
    ASSERT_TRUE(keys({"space"}, as_on(start, header_end()))) << "the thread panel did not close";
    keep_for_a_look(screen_, "keys-thread-closed");

    // Reply: back through the row's parts, now with its reaction ("+", the chip, open thread), to its
    // second button; the bar shows above the composer, which takes the keys.
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space"},
                     not_as_on(screen_, above_composer())))
        << "no reply bar";
    keep_for_a_look(screen_, "keys-replying");
    // Typed, the text offers itself as a reaction in a strip over the composer: the rows change once more
    // only when the reply is sent.
    ASSERT_TRUE(after([&] { return type("ok"); }, composer_text_changed(), frame_, kKeysStill));
    ASSERT_TRUE(keys({"Return"}, not_as_on(screen_, bottom_rows()))) << "the reply is not on screen";
    keep_for_a_look(screen_, "keys-replied");
}

// "Jump to latest" hides itself as it takes the list to the end: the keys go on to the composer, where a
// typed letter lands.
TEST_F(ConversationTest, AfterJumpToLatestATypedLetterLandsInTheComposer) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    ASSERT_TRUE(
        after([&] { return click_at(composer_area().center()); }, composer_caret(), frame_, kKeysStill));
    const QImage end = list_pixels();
    ASSERT_TRUE(after([&] { return run({"key", "Prior"}); }, not_as_on(screen_, list_area()), list_area(),
                      kListStill))
        << "Page Up did not move the conversation";
    // At the end again once the pointer is off the list (where a row would show its toolbar).
    ASSERT_TRUE(after(
        [&] {
            return click_at(jump_to_latest()) &&
                   run({"mousemove", QString::number(frame_.x() + 20), QString::number(frame_.y() + 20)});
        },
        [&](const QImage& screen) { return screen.copy(list_area()) == end; }, frame_, kKeysStill))
        << "\"jump to latest\" did not bring the list back to its end";
    ASSERT_TRUE(after([&] { return type("xyz"); }, composer_text_changed(), frame_, kKeysStill))
        << "the letters went nowhere";
}

// A press on the composer's padding gives the input the keys: left of the text, under it, beside the send
// button. The list holds the keys before each press.
TEST_F(ConversationTest, APressOnTheComposersPaddingGivesTheInputTheKeys) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    const QRect box = composer_box();
    const std::vector<std::pair<const char*, QPoint>> presses = {
        {"left of the text", {box.left() + 3, box.center().y()}},
        {"under the text", {box.left() + box.width() / 3, box.bottom() - 2}},
        {"beside the send button", {box.right() - 48, box.center().y()}},
    };
    for (const auto& [where, at] : presses) {
        SCOPED_TRACE(where);
        ASSERT_TRUE(click_at(list_area().center()));
        ASSERT_TRUE(caret_gone()) << "the list did not take the keys";
        ASSERT_TRUE(
            after([&] { return click_at(at) && type("abc"); }, composer_text_changed(), frame_, kKeysStill))
            << "the letters went nowhere";
        ASSERT_TRUE(after([&] { return run({"key", "ctrl+a", "BackSpace"}); }, composer_text_changed(),
                          frame_, kKeysStill));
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
    ASSERT_TRUE(
        after([&] { return click_at(composer_area().center()); }, composer_caret(), frame_, kKeysStill));
    // Shift+Tab from the composer: the newest row's "+", then its chip: ringed in the newest rows.
    const QImage unringed = screen_;
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab"}, [&](const QImage& screen) {
        return pixels_in(screen, 0x16140e, bottom_rows()) > pixels_in(unringed, 0x16140e, bottom_rows()) + 60;
    })) << "no ring on the chip";
    keep_for_a_look(screen_, "chip-focused");
    const QImage chip = screen_;
    ASSERT_TRUE(keys({"space"}, not_as_on(chip, bottom_rows()))) << "Space did not react";
    keep_for_a_look(screen_, "chip-toggled");
    ASSERT_TRUE(keys({"space"}, as_on(chip, bottom_rows()))) << "the chip lost the keys";
}

// The example channel as it ships, drawn twice as large, in English.
class LargeEnglishConversationTest : public ShippedConversationTest {
protected:
    [[nodiscard]] std::vector<std::pair<QString, QString>> more_environment() const override {
        return {{"QT_SCALE_FACTOR", "2"}, {"LANGUAGE", "en_US"}, {"LANG", "en_US.UTF-8"}};
    }
};

// Two replies in the newest row's thread, each also sent in the channel, by the keys alone: the channel's
// rows, twice as tall, move up under the new ones until the row whose toolbar opened the thread is given
// to the second, still being sent. No QML warning on standard error.
TEST_F(LargeEnglishConversationTest, RepliesAlsoSentInTheChannelLeaveStandardErrorClean) {
    ASSERT_TRUE(run({"windowfocus", "--sync", QString::number(window_)}));
    // The composer's box along the window's foot right of the rail and the column, and the thread panel
    // over the right part.
    const QRect composer(frame_.x() + 140, frame_.bottom() - 130, frame_.width() - 160, 100);
    const QRect right(frame_.x() + frame_.width() / 2, frame_.y(), frame_.width() / 2, frame_.height());
    const QRect left(frame_.x() + 200, frame_.y() + 180, frame_.width() / 4, frame_.height() - 320);
    ASSERT_TRUE(after([&] { return click_at(composer.center()); },
                      [&, seen = false](const QImage& screen) mutable {
                          seen = seen || shows_caret(screen, composer);
                          return seen;
                      },
                      frame_, kKeysStill))
        << "the click did not give the composer the keys";
    // Back from the composer over the newest row's "+" and its chip to its toolbar's "open thread".
    ASSERT_TRUE(keys({"shift+Tab", "shift+Tab", "shift+Tab", "space"}, not_as_on(screen_, right)))
        << "the thread panel did not open";
    keep_for_a_look(screen_, "large-thread");
    // The thread's composer holds the keys, ringed: the switch before it (left of `right`), on, and back.
    const QRect thread_foot(frame_.x() + frame_.width() * 2 / 5, frame_.bottom() - 200,
                            frame_.width() * 3 / 5, 200);
    ASSERT_TRUE(keys({"shift+Tab", "space", "Tab"}, not_as_on(screen_, thread_foot)))
        << "the switch did not turn";
    for (const char* reply : {"hello there", "second"}) {
        SCOPED_TRACE(reply);
        ASSERT_TRUE(after([&] { return type(reply); }, not_as_on(screen_, right), frame_, kKeysStill));
        ASSERT_TRUE(keys({"Return"}, not_as_on(screen_, left))) << "the reply is not in the channel";
    }
    keep_for_a_look(screen_, "large-thread-replied");
    // Each QML warning the program printed fails the test once it has stopped it.
}

}  // namespace
}  // namespace process_tests
