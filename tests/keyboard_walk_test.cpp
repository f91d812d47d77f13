// The program signed in to the storefront world on loopback (its login in a private keyring: run under
// tools/test-env/with-keyring), walked by the keyboard alone over each of its views, in both languages and
// two window sizes. After every key the screen is read: exactly one ring is drawn, whole, inside the window
// and inside the part of the view it belongs to.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "loopback_world/world.h"
#include "pictures.h"
#include "platform/folders.h"
#include "platform/settings.h"
#include "program.h"
#include "screens.h"
#include "stored_login.h"
#include "x_display.h"

namespace process_tests {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How long the rings stay where they are, in frames drawn after a key, before they count as drawn (a scroll
// the key began may still run; and how long a navigation's screen settles): far longer than a frame.
constexpr std::chrono::milliseconds kStill{400};
// Frames the program draws after a key (each one waited for by drawn_after_input) within which a ring that
// is not right yet may come right: a text field's frame counts as its ring only while its caret shows, and
// the caret blinks. Counted in the program's frames, so a loaded machine takes longer rather than fails.
constexpr int kLateFrames = 50;
// What ending a look takes, which the walk leaves of the test's time limit.
constexpr std::chrono::seconds kEndOfLook{30};
// The test's time limit (TAVIX_TIME_LIMIT seconds, set where ctest registers it) counts from here.
const Clock::time_point kStarted = Clock::now();
// Tabs walked each way in a view: more than the controls in sight, fewer than a long list's rows.
constexpr int kTabs = 12;
// Failed steps after which a view's walk stops: its later steps start from a place the walk did not mean.
constexpr int kFailuresKept = 4;

// The screen a window of each size fits on: the program takes at most 90 % of it.
constexpr QSize kScreen{1600, 900};
// The server with its thousand channels, and its channel with a long conversation.
constexpr std::size_t kChannels = 1000;
constexpr int kMessages = 150;

struct Look {
    const char* language;
    QSize size;
};
void PrintTo(const Look& look, std::ostream* out) {
    *out << look.language << " " << look.size.width() << "x" << look.size.height();
}
std::string name_of(const ::testing::TestParamInfo<Look>& info) {
    std::string name = std::string(info.param.language) + "_" + std::to_string(info.param.size.width()) +
                       "x" + std::to_string(info.param.size.height());
    for (char& c : name) c = c == '-' ? '_' : c;
    return name;
}

// The replies of the thread that ends the long conversation.
constexpr int kThreadReplies = 30;

// The world with a thousand channels in each server and a long conversation in Book Club's #geral, which
// ends with a long thread.
loopback_world::Data walked_world() {
    loopback_world::Data data = loopback_world::seed();
    loopback_world::fill_channels(data, kChannels);
    auto& book = data.guilds.front();
    const char* authors[] = {"a1f", "b2", "7f", "c0"};
    for (int i = 0; i < kMessages; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-03-04T%02d:%02d:00Z", 8 + i / 60, i % 60);
        book.messages.push_back({.id = "long-" + std::to_string(i),
                                 .channel_id = "general",
                                 .content = "Mensagem " + std::to_string(i + 1) + " da conversa longa",
                                 .author = authors[i % 4],
                                 .created_at = time});
    }
    // Unread too, so "you stopped here" stands above the same message as without the thread.
    ++book.channels.front().unread;
    book.messages.push_back({.id = "long-thread",
                             .channel_id = "general",
                             .content = "Quem lê o próximo livro?",
                             .author = "b2",
                             .created_at = "2024-03-04T11:00:00Z"});
    for (int i = 0; i < kThreadReplies; ++i) {
        char time[32];
        std::snprintf(time, sizeof time, "2024-03-04T11:%02d:30Z", i);
        book.messages.push_back({.id = "long-thread-" + std::to_string(i),
                                 .channel_id = "general",
                                 .content = "Resposta " + std::to_string(i + 1) + " da conversa em fio",
                                 .author = authors[i % 4],
                                 .created_at = time,
                                 .thread_root = "long-thread"});
    }
    return data;
}

// A part of a view, by name, for a failure's message.
struct Part {
    const char* name;
    QRect box;
    bool list = false;  // Page Up, Page Down, Home and End are pressed where the ring first reaches it
};

class KeyboardWalkTest : public ::testing::TestWithParam<Look> {
protected:
    void SetUp() override {
        if (!can_run_here(display_, {"xdotool"})) return;
        store_login();
    }

    // What a person's earlier sign-in left in the keyring.
    void store_login() {
        ASSERT_TRUE(
            process_tests::store_login(world_.issuer(), std::string(loopback_world::World::kRefreshToken)));
    }

    // What the program shows: the world it is signed in to, or its example data, signed out.
    enum class Data { World, Example };
    // Starts the program in the look's language and size with `args`, waits until it shows what `shows`
    // recognises, and gives its window the keys by a click on its title.
    ::testing::AssertionResult start(const QStringList& args, const Shows& shows, Data data = Data::World) {
        platform::Settings settings;
        settings.locale = GetParam().language;
        if (!platform::save_settings(
                platform::settings_path(platform::Folders::under(profile_->home()).config), settings))
            return ::testing::AssertionFailure() << "the settings could not be written";
        QProcessEnvironment env = display_.environment();
        if (data == Data::World) {
            env.insert("TAVIX_AUTH_ISSUER", QString::fromStdString(world_.issuer()));
            env.insert("TAVIX_API_RESOURCE", QString::fromStdString(world_.resource()));
        }
        const QSize size = size_;
        QStringList all{"--window-size", QString("%1x%2").arg(size.width()).arg(size.height())};
        all += args;
        program_ = std::make_unique<Program>(*profile_, all, env);
        const auto shown = wait_for_wide_window(display_.name(), *program_, 600);
        if (!shown) return ::testing::AssertionFailure() << "no window\n" << program_->standard_error();
        window_ = shown->id;
        frame_ = shown->frame;
        if (frame_.size() != size)
            return ::testing::AssertionFailure()
                   << "the window is " << frame_.width() << "x" << frame_.height();
        const ScreenWait wait = wait_for_state(display_.name(), shows, title_bar(), kStill);
        if (wait.shown.isNull())
            return ::testing::AssertionFailure() << "the launch's page was never drawn"
                                                 << keep_picture(wait.last, "start") << profile_->log_text();
        screen_ = wait.shown;
        const QPoint title(frame_.x() + frame_.width() / 2, frame_.y() + 12);
        if (!run({"mousemove", QString::number(title.x()), QString::number(title.y())}) ||
            !run({"click", "1"}) || !run({"windowfocus", "--sync", QString::number(window_)}))
            return ::testing::AssertionFailure() << "the window did not take the keys";
        return ::testing::AssertionSuccess();
    }
    bool run(const QStringList& args) { return xdotool(display_.name(), args); }
    // What is left of the test's time limit, less kEndOfLook: each wait of the walk ends there at the latest,
    // so a slow machine gives a slow pass and a fault its message before ctest stops the program.
    [[nodiscard]] static std::chrono::milliseconds time_left() {
        const int limit = qEnvironmentVariableIntValue("TAVIX_TIME_LIMIT");
        const auto end = kStarted + std::chrono::seconds(limit > 0 ? limit : 600) - kEndOfLook;
        return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()),
                        std::chrono::milliseconds(1000));
    }
    ::testing::AssertionResult start_in_the_channel(Data data = Data::World) {
        return start({}, [this](const QImage& screen) { return shows_channel(screen, frame_); }, data);
    }
    [[nodiscard]] static bool english() { return std::string_view(GetParam().language) == "en-US"; }
    // Presses `keys` once and waits until the window shows what `shows` recognises, settled.
    ::testing::AssertionResult go(const QString& keys, const Shows& shows) {
        QString name = QString::number(++step_) + "-" + keys;
        name.replace(' ', '_');
        QStringList args{"key", "--delay", "60"};
        args += keys.split(' ');
        return act_and_see(
            display_.name(), [&] { return run(args); }, shows, title_bar(), kStill, name.toStdString(),
            screen_, time_left());
    }
    // Ctrl+K, `text` typed, Enter: the palette closed and `area` drawn otherwise than before it opened.
    ::testing::AssertionResult palette(const QString& text, const QRect& area) {
        return palette(text, not_as_on(screen_, area));
    }
    ::testing::AssertionResult palette(const QString& text, const Shows& changed) {
        if (auto opened =
                go("ctrl+k", [this](const QImage& s) { return palette_mark(s, frame_).has_value(); });
            !opened)
            return opened;
        if (auto typed = type_in_palette(text); !typed) return typed;
        return go("Return", [this, changed](const QImage& s) {
            return !palette_mark(s, frame_).has_value() && changed(s);
        });
    }
    // `text` typed into the open palette a character at a time, the caret seen further on in its field after
    // each, until the palette shows a row for it: a character lost on the way is named here, not met later as
    // a query that finds nothing.
    ::testing::AssertionResult type_in_palette(const QString& text) {
        const QRect field = palette_field(palette_mark(screen_, frame_)->first);
        auto caret = caret_beyond(field, field.left() - 1);
        if (!caret)
            return ::testing::AssertionFailure()
                   << "no caret in the palette's field"
                   << keep_picture(screen_, std::to_string(step_) + "-no-caret");
        for (int i = 0; i < text.size(); ++i) {
            const QImage before = screen_;
            if (!type_text(display_.name(), text.mid(i, 1)))
                return ::testing::AssertionFailure() << "\"" << text.toStdString() << "\" could not be typed";
            caret = caret_beyond(field, *caret);
            if (!caret)
                return ::testing::AssertionFailure()
                       << "the caret in the palette's field did not move on for '"
                       << text.mid(i, 1).toStdString() << "' typed after \"" << text.left(i).toStdString()
                       << "\" (of \"" << text.toStdString() << "\")"
                       << keep_before_and_seen(
                              before, screen_,
                              std::to_string(++step_) + "-typed-" + text.left(i + 1).toStdString());
        }
        if (!palette_mark(screen_, frame_))
            return ::testing::AssertionFailure()
                   << "the palette shows no row for \"" << text.toStdString() << "\", drawn in its field"
                   << keep_picture(screen_, std::to_string(step_) + "-no-row");
        return ::testing::AssertionSuccess();
    }
    // Where the caret stands in `field` in a frame the program drew after what was typed, once it stands
    // right of `column` (screen_ is that frame); it blinks, so the frames are read until it shows,
    // kLateFrames at most.
    std::optional<int> caret_beyond(const QRect& field, int column) {
        for (int frame = 0; frame < kLateFrames; ++frame) {
            if (!drawn_after_input(display_.name(), window_, time_left())) return std::nullopt;
            screen_ = grab_screen(display_.name());
            if (const auto at = caret_column(screen_, field); at && *at > column) return at;
        }
        return std::nullopt;
    }
    // The inside of the palette's text field, above its rows, whose first (marked as current when the palette
    // opens) begins at `first_row`.
    [[nodiscard]] QRect palette_field(int first_row) const {
        return {frame_.center().x() - 272 + 16, first_row - 40, 544 - 32, 28};
    }

    // The window's title along its top, which nothing moves: views with live previews never stand still.
    [[nodiscard]] QRect title_bar() const { return {frame_.x(), frame_.y(), frame_.width(), 40}; }
    // The parts every view has: the rail (3.5 rem) under the title bar, the column's list (15 rem wide)
    // under the server's name right of it, and the centre.
    [[nodiscard]] QRect rail() const { return {frame_.x(), frame_.y() + 40, 56, frame_.height() - 40}; }
    [[nodiscard]] QRect column_list() const {
        return {frame_.x() + 56, frame_.y() + 100, 240, frame_.height() - 100};
    }
    [[nodiscard]] QRect centre() const {
        return {frame_.x() + 296, frame_.y() + 40, frame_.width() - 296, frame_.height() - 40};
    }

    // A channel's parts: its header, its conversation and its composer along the foot. The two overlap: the
    // composer's ring takes some of the 1 rem above its one-line box (2.5 rem and 1 rem under it), where
    // the conversation's last row is ringed too.
    [[nodiscard]] QRect channel_header() const { return {centre().x(), centre().y(), centre().width(), 48}; }
    [[nodiscard]] QRect messages() const {
        return {centre().x(), centre().y() + 48, centre().width(), centre().height() - 48 - 66};
    }
    [[nodiscard]] QRect composer() const {
        return {centre().x(), frame_.bottom() - 79, centre().width(), 80};
    }
    // A room's stage above its bar (4 rem) along the window's foot.
    [[nodiscard]] QRect stage() const { return centre().adjusted(0, 0, 0, -64); }
    [[nodiscard]] QRect room_bar() const {
        return {frame_.x() + 56, frame_.bottom() - 63, frame_.width() - 56, 64};
    }
    // The stream sheet: centred, at most 56.25 rem wide and a margin narrower than the window.
    [[nodiscard]] QRect sheet() const {
        const int width = std::min(900, frame_.width() - 32);
        return {frame_.center().x() - width / 2, frame_.y() + 16, width, frame_.height() - 32};
    }

    // The sheet's surface down its left edge, beside its titles and cards: the dark one over the stage, the
    // light theme's over a channel.
    [[nodiscard]] Shows sheet_open(QRgb surface = 0x1d1a16) const {
        const QRect edge(sheet().x() + 8, frame_.y() + 120, 1, 250);
        return [edge, surface](const QImage& screen) {
            return pixels_in(screen, surface, edge) == edge.height();
        };
    }

    // What is wrong with the rings of `screen` among `parts`; empty when exactly one is drawn, inside the
    // window and wholly inside one part.
    [[nodiscard]] std::string fault_of(const QImage& screen, const std::vector<Part>& parts) const {
        const std::vector<QRect> rings = rings_in(screen, frame_);
        std::ostringstream out;
        if (rings.size() != 1) {
            out << rings.size() << " rings drawn";
            for (const QRect& r : rings)
                out << " (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
            return out.str();
        }
        const QRect& ring = rings.front();
        for (const Part& part : parts) {
            if (part.box.contains(ring)) return {};
        }
        out << "the ring (" << ring.x() << "," << ring.y() << " " << ring.width() << "x" << ring.height()
            << ") lies in no part of the view";
        return out.str();
    }
    // The part that holds the one ring of `screen`, none when there is not exactly one.
    [[nodiscard]] const Part* part_ringed(const QImage& screen, const std::vector<Part>& parts) const {
        const std::vector<QRect> rings = rings_in(screen, frame_);
        if (rings.size() != 1) return nullptr;
        for (const Part& part : parts) {
            if (part.box.contains(rings.front())) return &part;
        }
        return nullptr;
    }

    // The screen once the rings drawn after a key (in the frame drawn_after_input waited for) have stayed
    // where they are for kStill; the rest of the window may move on its own meanwhile (a live preview, a
    // blinking caret). A null image when they never came to rest within the test's time.
    [[nodiscard]] QImage rings_at_rest() const {
        std::optional<std::vector<QRect>> last;
        QImage screen;
        auto since = Clock::now();
        const bool rested = eventually(
            [&] {
                const QImage now = grab_screen(display_.name());
                if (now.isNull()) return false;
                const std::vector<QRect> rings = rings_in(now, frame_);
                screen = now;
                if (!last || rings != *last) {
                    last = rings;
                    since = Clock::now();
                    return false;
                }
                return Clock::now() - since >= kStill;
            },
            time_left());
        return rested ? screen : QImage();
    }

    // A screen whose rings are right, read again with the same rings kStill after they were first seen right,
    // within kLateFrames frames of the program; a null image when none came. Not always on the screens
    // between: a text field's frame counts as its ring while its caret shows, and the caret blinks.
    [[nodiscard]] QImage right_again(const std::vector<Part>& parts) const {
        std::optional<std::pair<std::vector<QRect>, Clock::time_point>> first;
        for (int frame = 0; frame < kLateFrames; ++frame) {
            if (!drawn_after_input(display_.name(), window_, time_left())) return {};
            const QImage now = grab_screen(display_.name());
            if (now.isNull() || !fault_of(now, parts).empty()) continue;
            const std::vector<QRect> rings = rings_in(now, frame_);
            if (!first || first->first != rings) {
                first.emplace(rings, Clock::now());
                continue;
            }
            if (Clock::now() - first->second >= kStill) return now;
        }
        return {};
    }

    // Where a step was made, for its failure: the key, the view, the size and the language.
    [[nodiscard]] std::string where(const QString& key, const char* view) const {
        std::ostringstream out;
        out << key.toStdString() << " in " << view << " at " << size_.width() << "x" << size_.height()
            << " in " << GetParam().language << " (step " << step_ << ")";
        return out.str();
    }

    // One key of the walk: pressed once; then the window read in a frame the program drew after it, once its
    // rings came to rest, and again for a while when they are not right yet. A failure keeps the screen and
    // names the key, the view, the size and the language, and what was not seen.
    bool step(const QString& key, const char* view, const std::vector<Part>& parts) {
        const QString name = QString::number(++step_) + "-" + view + "-" + key;
        if (!run({"key", key})) {
            ADD_FAILURE() << where(key, view) << ": the key could not be pressed";
            return false;
        }
        if (!drawn_after_input(display_.name(), window_, time_left())) {
            ADD_FAILURE() << where(key, view) << ": the program drew no frame after the key"
                          << keep_program_state(display_.name(), *program_, name.toStdString());
            return false;
        }
        QImage seen = rings_at_rest();
        if (seen.isNull()) {
            ADD_FAILURE() << where(key, view) << ": the rings drawn after the key never stayed still for "
                          << kStill.count() << " ms"
                          << keep_picture(grab_screen(display_.name()), name.toStdString());
            return false;
        }
        if (!fault_of(seen, parts).empty()) {
            if (QImage late = right_again(parts); !late.isNull()) seen = late;
        }
        screen_ = seen;
        keep_for_a_look(seen, name.toStdString());
        const std::string fault = fault_of(seen, parts);
        if (fault.empty()) return true;
        ADD_FAILURE() << where(key, view) << ": " << fault << keep_picture(seen, name.toStdString());
        return false;
    }

    // Tab `kTabs` times, then Shift+Tab as often (or the other way round); where the ring first reaches a
    // list in either direction, `in_list` and its page keys (the way down first when Tab came in from above,
    // else the way up).
    void walk(const char* view, const std::vector<Part>& parts, bool tab_first = true,
              const std::function<bool()>& in_list = {}) {
        int failures = 0;
        const char* tab = "Tab";
        const char* back = "shift+Tab";
        for (const char* direction : {tab_first ? tab : back, tab_first ? back : tab}) {
            const bool down = std::string_view(direction) == "Tab";
            std::vector<const Part*> paged;
            for (int i = 0; i < kTabs && failures < kFailuresKept; ++i) {
                if (!step(direction, view, parts)) {
                    ++failures;
                    continue;
                }
                const Part* ringed = part_ringed(screen_, parts);
                if (ringed == nullptr || !ringed->list ||
                    std::find(paged.begin(), paged.end(), ringed) != paged.end())
                    continue;
                paged.push_back(ringed);
                if (in_list && !in_list()) ++failures;
                const QStringList keys = down ? QStringList{"Next", "Prior", "End", "Home"}
                                              : QStringList{"Prior", "Next", "Home", "End"};
                for (const QString& key : keys) {
                    if (!step(key, view, parts)) ++failures;
                }
            }
        }
    }

    // The window's size: the look's, unless a view asks for another before it starts.
    QSize size_ = GetParam().size;
    loopback_world::World world_{walked_world()};
    XDisplay display_{kScreen};
    // Made again for each try of a count (Countdown::kTries), with the program it starts.
    std::optional<Profile> profile_{std::in_place};
    std::unique_ptr<Program> program_;
    unsigned long window_ = 0;
    QRect frame_;
    QImage screen_;
    int step_ = 0;
};

// The world's launches open Book Club's #geral: its conversation is long, its column lists a thousand
// channels. A room's stage needs a voice server the world has not: the program's example data shows it.
TEST_P(KeyboardWalkTest, Home) {
    ASSERT_TRUE(start_in_the_channel());
    // Typed without its accent, which no key of the display's keymap holds: the palette folds accents.
    ASSERT_TRUE(palette(english() ? "home" : "inicio", centre()));
    walk("Home", {{"rail", rail()}, {"column", column_list(), true}, {"page", centre()}});
}

TEST_P(KeyboardWalkTest, Channel) {
    ASSERT_TRUE(start_in_the_channel());
    walk("the channel",
         {{"rail", rail()},
          {"column", column_list(), true},
          {"header", channel_header()},
          {"messages", messages(), true},
          {"composer", composer()}},
         false);
}

TEST_P(KeyboardWalkTest, Stage) {
    ASSERT_TRUE(start_in_the_channel(Data::Example));
    ASSERT_TRUE(palette("sala principal", centre()));
    walk("the stage",
         {{"rail", rail()}, {"column", column_list(), true}, {"stage", stage()}, {"room bar", room_bar()}});
}

TEST_P(KeyboardWalkTest, StreamSheet) {
    ASSERT_TRUE(start_in_the_channel(Data::Example));
    ASSERT_TRUE(palette("sala principal", centre()));
    ASSERT_TRUE(palette(english() ? "stream" : "transmitir", sheet_open()));
    walk("the stream sheet", {{"sheet", sheet()}});
}

TEST_P(KeyboardWalkTest, Settings) {
    ASSERT_TRUE(start_in_the_channel());
    ASSERT_TRUE(palette(english() ? "settings" : "configura", centre()));
    walk("Settings", {{"rail", rail()}, {"column", column_list(), true}, {"page", centre()}});
}

// The palette opened over a ringed row and closed by Escape gives the keys back to that row, ringed.
TEST_P(KeyboardWalkTest, Column) {
    ASSERT_TRUE(start_in_the_channel());
    const std::vector<Part> parts{{"rail", rail()},
                                  {"column", column_list(), true},
                                  {"header", channel_header()},
                                  {"messages", messages()},
                                  {"composer", composer()}};
    walk("the column", parts, true, [&] {
        // A row past the first, where a palette that gave the keys back as Tab coming in would not.
        for (int i = 0; i < 2; ++i) {
            if (!step("Tab", "the column", parts)) return false;
        }
        const std::vector<QRect> row = rings_in(screen_, frame_);
        if (!go("ctrl+k", [this](const QImage& s) { return palette_mark(s, frame_).has_value(); })) {
            ADD_FAILURE() << "Ctrl+K opened no palette" << keep_picture(screen_, "palette");
            return false;
        }
        if (!step("Escape", "the column", parts)) return false;
        if (rings_in(screen_, frame_) == row) return true;
        ADD_FAILURE() << "Escape on the palette in the column at " << GetParam().size.width() << "x"
                      << GetParam().size.height() << " in " << GetParam().language
                      << " gave the keys to another place than the ringed row"
                      << keep_picture(screen_, std::to_string(step_) + "-escape");
        return false;
    });
}

// A window 720 px wide, as high as the look's, where the column is an overlay beside the rail, from the title
// bar down, 15 rem wide; beneath it the channel's header, conversation and composer fill the rest. The
// header's panel button comes first in it.
QRect narrow_column(const QRect& frame) {
    return {frame.x() + 56, frame.y() + 40, 240, frame.height() - 40};
}
std::vector<Part> narrow_channel(const QRect& frame) {
    const QRect rail{frame.x(), frame.y() + 40, 56, frame.height() - 40};
    const QRect centre{frame.x() + 56, frame.y() + 40, frame.width() - 56, frame.height() - 40};
    return {{"rail", rail},
            {"header", {centre.x(), centre.y(), centre.width(), 48}},
            {"messages", {centre.x(), centre.y() + 48, centre.width(), centre.height() - 48 - 66}, true},
            {"composer", {centre.x(), frame.bottom() - 79, centre.width(), 80}}};
}
QRect panel_button(const QRect& frame) {
    return {frame.x() + 56, frame.y() + 40, 80, 48};
}

// In the narrow window: Tab to the header's panel button, Enter, and the overlay's first stop holds the one
// ring, inside the overlay; Shift+Tab from there rings its last line (the thousandth channel, low in it), Tab
// its first again, and the walk keeps every ring inside it; Escape gives the ring back to the panel button.
TEST_P(KeyboardWalkTest, ColumnInANarrowWindow) {
    size_ = {720, GetParam().size.height()};
    ASSERT_TRUE(start_in_the_channel());
    const std::vector<Part> channel = narrow_channel(frame_);
    const std::vector<Part> overlay{{"column overlay", narrow_column(frame_), true}};
    const auto ringed_in = [&](const QRect& area) {
        const std::vector<QRect> rings = rings_in(screen_, frame_);
        return rings.size() == 1 && area.contains(rings.front());
    };
    for (int i = 0; i < kTabs && !ringed_in(panel_button(frame_)); ++i)
        ASSERT_TRUE(step("Tab", "the narrow channel", channel));
    ASSERT_TRUE(ringed_in(panel_button(frame_)))
        << "Tab never reached the panel button" << keep_picture(screen_, "panel-button");
    const char* view = "the column over a narrow window";
    ASSERT_TRUE(step("Return", view, overlay)) << "Enter on the panel button left no ring in the overlay";
    const std::vector<QRect> first = rings_in(screen_, frame_);
    ASSERT_TRUE(step("shift+Tab", view, overlay));
    EXPECT_GT(rings_in(screen_, frame_).front().top(), narrow_column(frame_).center().y())
        << "Shift+Tab from the overlay's first stop did not reach its last line"
        << keep_picture(screen_, std::to_string(step_) + "-last");
    ASSERT_TRUE(step("Tab", view, overlay));
    EXPECT_EQ(rings_in(screen_, frame_), first)
        << "Tab from the overlay's last line did not come back to its first stop"
        << keep_picture(screen_, std::to_string(step_) + "-first");
    walk(view, overlay);
    ASSERT_TRUE(step("Escape", "the narrow channel", channel));
    EXPECT_TRUE(ringed_in(panel_button(frame_)))
        << "Escape did not give the ring back to the panel button" << keep_picture(screen_, "escape");
}

// The countdown over a channel of the light theme, started by the keys from the bar's stream button: its one
// ring on its cancel button, inside it, and a palette's jump to another channel during it leaves that ring
// there; Escape cancels onto the bar's stream button, ringed, the jump's channel shown. The count lasts 3 s
// on the program's clock from the Enter that starts it, never less: a wait for what a key leads to inside it
// ends with those 3 s, and the last frame it saw, drawn while the count still ran, is judged, so the keys'
// fault is told from a machine too slow for the count within seconds. A key the program read with no time to
// spare (Countdown) is not judged: the count is tried again from a new start, a bounded number of times.
TEST_P(KeyboardWalkTest, CountdownOverAChannel) {
    // Why the last try's count could not be judged: this machine left a key inside it no time to spare.
    std::string no_time;
    const auto try_once = [&] {
        ASSERT_TRUE(start_in_the_channel(Data::Example));
        // The conversation's background, light.
        const QPoint page(messages().x() + 8, messages().y() + 8);
        const Shows light_channel = [this, page](const QImage& s) {
            return shows_channel(s, frame_) && qGray(s.pixel(page)) > 200;
        };
        // The palette offers the theme not shown: the light one only when the launch's is dark.
        if (!light_channel(screen_)) {
            ASSERT_TRUE(palette(english() ? "light theme" : "tema claro", light_channel));
        }
        ASSERT_TRUE(palette("sala principal", centre()));
        ASSERT_TRUE(palette("clipes", light_channel));
        const QImage clipes = screen_;
        const std::vector<Part> in_room{{"rail", rail()},
                                        {"column", column_list(), true},
                                        {"conversation", stage()},
                                        {"room bar", room_bar()}};
        // The bar's stream button: its one button with a label, the others 2.5 rem squares.
        const auto stream_ringed = [&](const QImage& s) {
            const std::vector<QRect> rings = rings_in(s, frame_);
            return rings.size() == 1 && room_bar().contains(rings.front()) && rings.front().width() > 100;
        };
        for (int i = 0; i < 8 && !stream_ringed(screen_); ++i)
            ASSERT_TRUE(step("Tab", "the channel in a room", in_room));
        ASSERT_TRUE(stream_ringed(screen_))
            << "Tab never reached the stream button" << keep_picture(screen_, "stream");
        // Ringed, as it is again once the count is cancelled; the stop button takes its place once live.
        const QRect stream_button = rings_in(screen_, frame_).front();
        const QImage off_air = screen_;
        ASSERT_TRUE(go("Return", sheet_open(0xf4f3ee))) << "Enter on the stream button opened no sheet";

        // Counting: the countdown's backdrop over the page's corner and its yellow number and button. Not
        // while the palette is open over it: the palette's shade dims that yellow.
        const QPoint corner(centre().x() + 8, centre().y() + 8);
        const auto counting = [&, sheet_shown = sheet_open(0xf4f3ee)](const QImage& s) {
            return !sheet_shown(s) && qGray(s.pixel(corner)) < 60 && pixels_in(s, 0xffd700, stage()) > 4000;
        };
        const std::vector<Part> countdown{{"countdown", stage()}};
        const auto counting_ringed = [&](const QImage& s) {
            return counting(s) && fault_of(s, countdown).empty();
        };
        constexpr std::chrono::seconds kCount{3};
        Countdown count{Clock::now(), kCount};
        // How far into the count now is, for a message.
        const auto into_count = [&] { return count.into(Clock::now()); };
        // Whether the program had read the keys pressed so far with time to spare inside the count; when not,
        // `no_time` says which and the try is over.
        const auto read_in_time = [&](const std::string& keys,
                                      std::chrono::milliseconds spare = Countdown::kSpare) {
            const auto read_by = input_read_by(display_.name(), window_, time_left());
            if (read_by && count.spare_at(*read_by, spare)) return true;
            no_time = keys + " read " + (read_by ? count.into(*read_by) : std::string("by no frame drawn"));
            return false;
        };
        // `keys` pressed once inside the count; the wait for what `shows` recognises ends with the count's 3
        // s. The frame that showed it goes to screen_; the wait's last frame is returned either way, none
        // when the program read the keys with no time to spare.
        const auto in_count = [&](const QString& keys, const Shows& shows) -> ScreenWait {
            const std::string name = std::to_string(++step_) + "-countdown-" + keys.toStdString();
            QStringList args{"key", "--delay", "60"};
            args += keys.split(' ');
            const QImage before = grab_screen(display_.name());
            EXPECT_FALSE(before.isNull() || shows(before))
                << name << ": the screen showed what the key leads to before it"
                << keep_picture(before, name);
            if (!run(args)) {
                ADD_FAILURE() << name << ": the key could not be pressed";
                return {};
            }
            if (!read_in_time(keys.toStdString())) return {};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(count.began + kCount - Clock::now());
            ScreenWait wait = wait_for_state(display_.name(), shows, title_bar(), 0ms,
                                             std::max(left, std::chrono::milliseconds(0)));
            if (!wait.shown.isNull())
                screen_ = wait.shown;
            else if (wait.last.isNull())
                wait.last = grab_screen(display_.name());
            return wait;
        };
        // Where rings are, for a message.
        const auto boxes = [](const std::vector<QRect>& rings) {
            std::ostringstream out;
            out << rings.size() << (rings.size() == 1 ? " ring" : " rings");
            for (const QRect& r : rings)
                out << " (" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
            return out.str();
        };
        const auto rings_seen = [&](const QImage& s) { return boxes(rings_in(s, frame_)); };

        count.began = Clock::now();
        const ScreenWait started = in_count("Return", counting_ringed);
        if (!no_time.empty()) return;
        ASSERT_FALSE(started.shown.isNull())
            << "Enter on the sheet's start button: "
            << (counting(started.last)
                    ? "the countdown showed, but not the keys on one ring inside it: " +
                          rings_seen(started.last) + " drawn"
                    : "no countdown was drawn within its " + std::to_string(kCount.count()) + " s")
            << keep_picture(started.last, "countdown-start");
        const std::vector<QRect> cancel = rings_in(screen_, frame_);
        keep_for_a_look(screen_, "countdown-over-channel");
        // Seen at once, not settled as well: the count's time is short.
        ASSERT_TRUE(act_and_see(
            display_.name(), [&] { return run({"key", "ctrl+k"}); },
            [this](const QImage& s) { return palette_mark(s, frame_).has_value(); }, title_bar(), 0ms,
            std::to_string(++step_) + "-countdown-ctrl+k", screen_, time_left()))
            << "Ctrl+K opened no palette over the countdown";
        ASSERT_TRUE(type_in_palette("geral"));
        // Enter on the palette: the palette closed, the count still drawn, its ring where it was. The first
        // frame with the palette closed is timed: the rings drawn in the moments after it may still be on
        // their way.
        std::optional<Clock::time_point> closed;
        const std::string entered = into_count();
        const ScreenWait jumped = in_count("Return", [&](const QImage& s) {
            if (palette_mark(s, frame_).has_value()) return false;
            if (!closed) closed = Clock::now();
            return counting_ringed(s) && rings_in(s, frame_) == cancel;
        });
        if (!no_time.empty()) return;
        // Every frame the wait saw was drawn inside the count. Its last showing the palette still open, or
        // closed too late for the rings to settle, says the machine took the count's time; any other shows a
        // fault.
        if (jumped.shown.isNull() && !(closed && count.began + kCount - *closed >= kStill)) {
            no_time = "the palette's Enter (pressed " + entered + ") drawn too late to judge";
            return;
        }
        ASSERT_FALSE(jumped.shown.isNull())
            << "the palette's jump during the countdown (Enter pressed " << entered << ") "
            << (counting(jumped.last)
                    ? "took the keys off its cancel button (" + rings_seen(jumped.last) + " drawn; its " +
                          boxes(cancel) + ")"
                    : "ended the countdown before its " + std::to_string(kCount.count()) +
                          " s: the keys reached it (the Enter that closed the palette, or the jump)")
            << keep_before_and_seen(clipes, jumped.last, "countdown-palette-jump");
        keep_for_a_look(screen_, "countdown-palette-jump");
        // Escape: the count gone, cancelled or, were Escape lost, gone live when its time ran out; then the
        // stream button as before the count, ringed, over the jump's channel.
        const std::string escaped = into_count();
        bool escape_in_time = false;
        ASSERT_TRUE(act_and_see(
            display_.name(),
            [&] {
                if (!run({"key", "--delay", "60", "Escape"})) return false;
                escape_in_time = read_in_time("Escape", Countdown::kSpareToEnd);
                return true;
            },
            [&](const QImage& s) { return !counting(s) && light_channel(s); }, title_bar(), kStill,
            std::to_string(++step_) + "-Escape", screen_, time_left()))
            << "the countdown never left the channel after Escape";
        // Gone live, were it read too late: the try is over.
        if (!escape_in_time) return;
        const QImage rest = rings_at_rest();
        ASSERT_FALSE(rest.isNull()) << "the rings never came to rest after Escape";
        screen_ = rest;
        ASSERT_TRUE(screen_.copy(stream_button) == off_air.copy(stream_button))
            << "Escape, pressed " << escaped << ", did not cancel the countdown onto the ringed stream button"
            << keep_pictures(off_air, screen_, "countdown-escape");
        ASSERT_TRUE(screen_.copy(channel_header()) != clipes.copy(channel_header()))
            << "the palette's jump during the countdown did not show its channel"
            << keep_picture(screen_, "countdown-escape");
        EXPECT_EQ(fault_of(screen_, in_room), "");
    };
    for (int tried = 1; tried <= Countdown::kTries; ++tried) {
        no_time.clear();
        try_once();
        if (HasFatalFailure() || no_time.empty()) return;
        std::printf("try %d of the countdown not judged: %s\n", tried, no_time.c_str());
        program_.reset();
        profile_.emplace();
    }
    FAIL() << "in " << Countdown::kTries << " tries this machine never left the keys inside the countdown "
           << "time to spare; the last: " << no_time;
}

// The thread panel beside the conversation, right of the centre, 21.25 rem wide: its replies between its
// header (3 rem) and its foot (the also-in-channel switch and the composer).
QRect thread_replies(const QRect& frame) {
    return {frame.right() - 339, frame.y() + 40 + 48, 340, frame.height() - 40 - 48 - 90};
}

// The conversation's last row opens its long thread by Enter on its link. From the thread's newest reply,
// Page Up, Page Down, Home and End each leave one ring among its replies; Home's on the root at the top,
// End's on the newest reply at the foot, each drawn whole where the thread shows.
TEST_P(KeyboardWalkTest, ThreadHomeAndEnd) {
    ASSERT_TRUE(start_in_the_channel());
    const QRect replies = thread_replies(frame_);
    const std::vector<Part> in_channel{{"messages", messages()}, {"composer", composer()}};
    // Shift+Tab over the composer rings the last row's last stop: the thread's link.
    for (int i = 0; i < 4 && part_ringed(screen_, in_channel) != &in_channel.front(); ++i)
        ASSERT_TRUE(step("shift+Tab", "the channel", in_channel));
    ASSERT_EQ(part_ringed(screen_, in_channel), &in_channel.front())
        << "Shift+Tab never reached the conversation" << keep_picture(screen_, "thread-link");
    ASSERT_TRUE(go("Return", not_as_on(screen_, replies))) << "Enter on the thread's link opened no thread";
    const std::vector<Part> in_thread{{"replies", replies}};
    // From the thread's composer, over its switch, to the newest reply's last stop.
    for (int i = 0; i < 2; ++i) step("shift+Tab", "the thread", {{"thread", replies.adjusted(0, 0, 0, 90)}});
    ASSERT_TRUE(step("shift+Tab", "the thread", in_thread));
    const auto ring = [&] { return rings_in(screen_, frame_).front(); };
    for (const char* key : {"Prior", "Next", "Home", "End", "Home"}) {
        ASSERT_TRUE(step(key, "the thread", in_thread));
        const std::string_view pressed = key;
        if (pressed == "Home") {
            EXPECT_LT(ring().top() - replies.top(), 40)
                << where(key, "the thread") << ": the ring is not on the root"
                << keep_picture(screen_, "thread-home");
        } else if (pressed == "End") {
            EXPECT_LT(replies.bottom() - ring().bottom(), 60)
                << where(key, "the thread") << ": the ring is not on the newest reply"
                << keep_picture(screen_, "thread-end");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Looks, KeyboardWalkTest,
                         ::testing::Values(Look{"pt-BR", {1440, 520}}, Look{"pt-BR", {1280, 800}},
                                           Look{"en-US", {1440, 520}}, Look{"en-US", {1280, 800}}),
                         name_of);

}  // namespace
}  // namespace process_tests
