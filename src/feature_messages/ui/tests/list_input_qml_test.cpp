// The message list under the person's hands: the wheel, the keys and a resting pointer.
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>

#include "core_guilds/example_data.h"
#include "page_fixture.h"
#include "stepped_animations.h"
#include "test_support/qt_messages.h"
#include "ui_kit/tests/at_scale.h"

namespace feature_messages::ui::testing {
namespace {

class ListInputTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        animations_.install();
        load();
        open_loaded("geral", core_guilds::generate_sample_messages(300));
        settle();
        list = item("message-list");
        ASSERT_TRUE(list->property("atYEnd").toBool());
    }
    void TearDown() override {
        animations_.uninstall();
        PageTest::TearDown();
    }
    [[nodiscard]] qreal content_y() const { return list->property("contentY").toReal(); }
    [[nodiscard]] bool at_end() const { return list->property("atYEnd").toBool(); }
    [[nodiscard]] bool pinned() const { return list->property("pinned").toBool(); }
    // Mouse wheel notches over the list's centre (up for positive), each played to its end.
    void wheel(int notches) {
        for (int i = 0; i < std::abs(notches); ++i) {
            wheel_notch(notches > 0 ? 1 : -1);
            run_animations();
        }
    }
    // One notch, up for positive; the flick it starts is left to the test's animation clock.
    void wheel_notch(int direction) {
        const QPointF at = list->mapToScene({list->width() / 2, list->height() / 2});
        QWheelEvent event(at, fixture_.window()->mapToGlobal(at), {}, {0, direction * 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // A wheel event without time since the last one carries no speed and is dropped.
        wheel_time_ += 200;
        event.setTimestamp(wheel_time_);
        QGuiApplication::sendEvent(fixture_.window(), &event);
    }
    // What in the list shows the pointer over it: a hovered row, control or mouse area.
    std::vector<std::string> hovered_in_list() const {
        std::vector<std::string> names;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                const bool hovered =
                    child->property("hovered").toBool() || child->property("containsMouse").toBool();
                if (hovered && child->objectName() != "hover-shield")
                    names.push_back(std::string(child->metaObject()->className()) + " " +
                                    child->objectName().toStdString());
                walk(child);
            }
        };
        walk(list->property("contentItem").value<QQuickItem*>());
        return names;
    }
    // A wheel with an exact pixel delta and no notches, as a touchpad or the benchmark sends it.
    void pixel_wheel(int pixels) {
        const QPointF at = list->mapToScene({list->width() * 0.6, list->height() / 2});
        QWheelEvent event(at, fixture_.window()->mapToGlobal(at), {0, pixels}, {}, Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollUpdate, false);
        wheel_time_ += 16;
        event.setTimestamp(wheel_time_);
        QGuiApplication::sendEvent(fixture_.window(), &event);
        settle();
    }
    void run_animations() {
        for (int frame = 0; frame < 600; ++frame) {
            animations_.step(16);
            QCoreApplication::processEvents();
            if (!list->property("moving").toBool()) break;
        }
        settle();
    }
    void key(Qt::Key key) {
        QTest::keyClick(fixture_.window(), key);
        settle();
    }
    // A message from someone else, brought by a refresh.
    void arrive(const char* id) {
        auto page = view->rows();
        page.emplace_back(id, "ana", "10:10", "chegou mais uma");
        source->pages["geral"] = page;
        act([&] { view->refresh(); });
        calls->complete_all();
        settle();
    }
    // The toolbars shown in the list, by the id of the row that holds each.
    std::vector<QString> shown_toolbars() const {
        std::vector<QString> ids;
        auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* entry : content->childItems()) {
            if (!entry->isVisible() || !entry->property("messageId").isValid()) continue;
            if (QQuickItem* bar = find_below(entry, "toolbar"); bar && bar->isVisible())
                ids.push_back(entry->property("messageId").toString());
        }
        return ids;
    }
    // The toolbar a pointer resting at `scene_point` shows: its row's, or none between rows (a day
    // divider, the gap above a row), where the list may come to rest after a flick.
    std::vector<QString> toolbars_under(QPointF scene_point) const {
        const QString row = row_at(scene_point);
        return row.isEmpty() ? std::vector<QString>{} : std::vector<QString>{row};
    }
    // The id of the row whose own area holds `scene_point`.
    QString row_at(QPointF scene_point) const {
        auto* content = list->property("contentItem").value<QQuickItem*>();
        for (QQuickItem* entry : content->childItems()) {
            if (!entry->isVisible() || !entry->property("messageId").isValid()) continue;
            const QString id = entry->property("messageId").toString();
            QQuickItem* row = find_below(entry, id);
            if (row && row->contains(row->mapFromScene(scene_point))) return id;
        }
        return {};
    }

    SteppedAnimations animations_;
    quint64 wheel_time_ = 0;
    QQuickItem* list = nullptr;
};

TEST_F(ListInputTest, TheWheelScrollsAwayFromTheEndAndBackPinsTheList) {
    const qreal end = content_y();
    wheel(3);
    EXPECT_LT(content_y(), end - 100);
    EXPECT_FALSE(at_end());
    EXPECT_FALSE(pinned());
    EXPECT_TRUE(item("jump-to-latest")->isVisible());

    // Away from the end, a new message leaves the list where the person put it.
    const qreal away = content_y();
    arrive("n1");
    EXPECT_EQ(content_y(), away);
    EXPECT_FALSE(at_end());

    wheel(8);
    EXPECT_LT(content_y(), away);
    wheel(-40);
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(pinned());
    arrive("n2");
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(item("n2"));
    expect_rows_fit_content();
}

TEST_F(ListInputTest, APixelDeltaMovesTheListByExactlyThatMuchWithinItsEnds) {
    const qreal end = content_y();
    const std::uint64_t end_row = view->top_row();
    EXPECT_GT(end_row, 250u);
    pixel_wheel(37);
    EXPECT_NEAR(content_y(), end - 37, 0.5);
    EXPECT_FALSE(list->property("moving").toBool());  // moved, not flicked
    EXPECT_FALSE(pinned());
    pixel_wheel(1000);
    EXPECT_NEAR(content_y(), end - 1037, 0.5);
    EXPECT_LT(view->top_row(), end_row);
    // Towards the end, and past it: the list stops at its end and holds to it again.
    pixel_wheel(-1000);
    pixel_wheel(-500);
    EXPECT_NEAR(content_y(), end, 0.5);
    EXPECT_TRUE(pinned());

    // At the top, further deltas move nothing; the top row is the first.
    QTest::mouseClick(fixture_.window(), Qt::LeftButton, {},
                      list->mapToScene({list->width() / 2, list->height() / 2}).toPoint());
    key(Qt::Key_Home);
    pixel_wheel(300);
    const qreal top = content_y();
    pixel_wheel(300);
    EXPECT_EQ(content_y(), top);
    EXPECT_EQ(view->top_row(), 0u);
}

TEST_F(ListInputTest, KeysMoveTheFocusedListByPagesAndToItsEnds) {
    QTest::mouseClick(fixture_.window(), Qt::LeftButton, {},
                      list->mapToScene({list->width() / 2, list->height() / 2}).toPoint());
    settle();
    ASSERT_TRUE(list->hasActiveFocus());
    EXPECT_FALSE(list->property("keyboardFocus").toBool()) << "a click rings nothing";
    const qreal end = content_y();

    key(Qt::Key_PageUp);
    EXPECT_TRUE(list->property("keyboardFocus").toBool()) << "the list holds the keys after a key, unringed";
    EXPECT_TRUE(item("message-list-focus")->isVisible());
    EXPECT_NEAR(content_y(), end - list->height() * 0.9, 1);
    EXPECT_FALSE(pinned());
    key(Qt::Key_PageUp);
    const qreal two_pages = content_y();
    key(Qt::Key_PageDown);
    EXPECT_GT(content_y(), two_pages);
    EXPECT_FALSE(at_end());

    key(Qt::Key_Home);
    // The oldest row, at the top of the list.
    ASSERT_TRUE(item("h0"));
    const qreal oldest = item("h0")->mapToItem(list, {0, 0}).y();
    EXPECT_GE(oldest, 0);
    EXPECT_LT(oldest, 60);
    EXPECT_FALSE(pinned());

    key(Qt::Key_End);
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(pinned());
    arrive("n1");
    EXPECT_TRUE(at_end());
}

// Tab reads the conversation top to bottom: each row's parts, then the row below, and out of the list past
// the last; Shift+Tab from the composer below walks the same stops back, into the last row's parts first
// and from each row into the row above's. The same in the thread panel, whose rows stand in the window's
// own chain. Every stop draws its ring.
TEST_F(PageTest, TabGoesOnIntoTheRowBelowAndShiftTabBackIntoTheRowAbove) {
    std::vector<Message> rows = fixture_rows();
    rows.back().reactions = {{"🎉", 1, false}};
    rows.front().replies.back().reactions = {{"🎉", 1, false}};
    open_loaded("geral", rows);
    load();
    struct Stop {
        QQuickItem* item;
        QString row;  // the id of the row that holds it
    };
    QQuickItem* rows_within = nullptr;
    const auto held = [&]() -> Stop {
        QQuickItem* at = fixture_.window()->activeFocusItem();
        for (QQuickItem* up = at; up != nullptr && rows_within->isAncestorOf(up); up = up->parentItem()) {
            if (up->property("messageId").isValid()) return {at, up->property("messageId").toString()};
        }
        return {at, {}};
    };
    // The stops in rows Tab (or Shift+Tab) reaches from where the keys are, until they leave the rows.
    const auto walk = [&](bool forward) {
        std::vector<Stop> stops;
        if (!held().row.isEmpty()) stops.push_back(held());
        for (int step = 0; step < 40; ++step) {
            if (forward)
                QTest::keyClick(fixture_.window(), Qt::Key_Tab);
            else
                QTest::keyClick(fixture_.window(), Qt::Key_Backtab, Qt::ShiftModifier);
            settle();
            const Stop at = held();
            if (at.row.isEmpty() && !stops.empty()) return stops;
            if (!at.row.isEmpty()) {
                stops.push_back(at);
                EXPECT_TRUE(ring_shown(at.item))
                    << "no ring on " << at.row.toStdString() << " " << at.item->objectName().toStdString();
            }
        }
        ADD_FAILURE() << "the keys never left the rows";
        return stops;
    };
    // The rows in the order the walk enters them.
    const auto rows_entered = [](const std::vector<Stop>& stops) {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < stops.size(); ++i) {
            if (i > 0 && stops[i].row == stops[i - 1].row) continue;
            ids.push_back(stops[i].row.toStdString());
        }
        return ids;
    };
    const auto names = [](const std::vector<Stop>& stops) {
        std::vector<std::string> out;
        for (const Stop& stop : stops)
            out.push_back((stop.row + " " + stop.item->objectName()).toStdString());
        return out;
    };

    const struct {
        const char* place;
        const char* rows;   // what holds the rows
        const char* above;  // the stop before them
        std::vector<std::string> ids;
        const char* composer;
    } places[] = {
        {"the conversation", "message-list", "open-search", {"m1", "m2", "m3"}, "composer"},
        {"the thread", "thread", "close-side", {"m1", "r1", "r2"}, "thread-composer"},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.place);
        if (std::string_view(place.rows) == "thread") {
            act([&] { view->open_thread_panel(core_guilds::MessageId("m1")); });
            settle();
        }
        rows_within = item(QString::fromLatin1(place.rows));
        ASSERT_NE(rows_within, nullptr);
        item(QString::fromLatin1(place.above))->forceActiveFocus(Qt::TabFocusReason);
        settle();
        const std::vector<Stop> down = walk(true);
        ASSERT_EQ(rows_entered(down), place.ids) << ::testing::PrintToString(names(down));
        for (std::size_t i = 0; i < down.size(); ++i) {
            if (i > 0 && down[i].row == down[i - 1].row) continue;
            EXPECT_EQ(down[i].item->objectName(), down[i].row) << "entered on its row";
        }
        EXPECT_GT(down.size(), 6u) << "the rows' parts are stops too";

        QQuickItem* composer = item(QString::fromLatin1(place.composer));
        composer->forceActiveFocus(Qt::TabFocusReason);
        settle();
        std::vector<Stop> up = walk(false);
        const std::string last = place.ids.back();
        ASSERT_GE(up.size(), 6u) << ::testing::PrintToString(names(up));
        EXPECT_EQ(
            names({up.begin(), up.begin() + 6}),
            (std::vector<std::string>{last + " add-reaction", last + " reaction-🎉", last + " open-thread",
                                      last + " reply", last + " react", last + " " + last}))
            << "from the composer: the last row's \"+\", its chip, its buttons, then the row";
        std::ranges::reverse(up);
        EXPECT_EQ(names(up), names(down)) << "Shift+Tab goes back the way Tab came";
    }
}

// While the person writes, Page Up and Page Down page through the conversation; the draft, its cursor
// and the focus stay, and Home and End move the cursor in the text, not the list.
TEST_F(ListInputTest, PageKeysInTheComposerPageTheConversationAndLeaveTheDraft) {
    QQuickItem* input = item("composer");
    QTest::mouseClick(fixture_.window(), Qt::LeftButton, {},
                      input->mapToScene({20, input->height() / 2}).toPoint());
    for (const char c : std::string_view("ola mundo")) QTest::keyClick(fixture_.window(), c);
    for (int i = 0; i < 3; ++i) key(Qt::Key_Left);
    ASSERT_TRUE(input->hasActiveFocus());
    ASSERT_EQ(input->property("cursorPosition").toInt(), 6);
    const qreal end = content_y();
    const qreal page = list->height() * 0.9;

    key(Qt::Key_PageUp);
    EXPECT_NEAR(content_y(), end - page, 1);
    key(Qt::Key_PageUp);
    EXPECT_NEAR(content_y(), end - 2 * page, 1);
    EXPECT_FALSE(pinned());
    EXPECT_EQ(text_of(input), "ola mundo");
    EXPECT_EQ(view->property("channelDraft").toString(), "ola mundo");
    EXPECT_EQ(input->property("cursorPosition").toInt(), 6);
    EXPECT_TRUE(input->hasActiveFocus());

    const qreal up = content_y();
    key(Qt::Key_Home);
    EXPECT_EQ(input->property("cursorPosition").toInt(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(input->property("cursorPosition").toInt(), 9);
    EXPECT_EQ(content_y(), up);

    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    key(Qt::Key_PageDown);
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(pinned());
    EXPECT_EQ(text_of(input), "ola mundo");
}

// "Jump to latest" stands under the rows, not on them: what shows of the list ends above it while it
// shows, and when it goes, the rows stay where they were.
TEST_F(ListInputTest, JumpToLatestCoversNoRowAndGoesWithoutMovingThem) {
    QQuickItem* jump = item("jump-to-latest");
    QQuickItem* newest = item("h299");
    ASSERT_TRUE(jump && newest);
    const auto scene_y = [](QQuickItem* at) { return at->mapToScene({0, 0}).y(); };
    // The bottom edge of what is drawn of the list: its own, or that of the item that cuts it off.
    const auto rows_bottom = [&] {
        qreal bottom = list->mapToScene({0, list->height()}).y();
        for (QQuickItem* at = list; at != nullptr; at = at->parentItem()) {
            if (at->clip()) bottom = std::min(bottom, at->mapToScene({0, at->height()}).y());
        }
        return bottom;
    };
    const qreal newest_at = scene_y(newest);
    EXPECT_FALSE(jump->isVisible());

    pixel_wheel(37);
    ASSERT_TRUE(jump->isVisible());
    EXPECT_LE(rows_bottom(), scene_y(jump)) << "the button is over the rows";
    EXPECT_NEAR(scene_y(newest), newest_at + 37, 0.5);
    screenshot("jump-to-latest.png");

    pixel_wheel(-37);
    EXPECT_FALSE(jump->isVisible());
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(pinned());
    EXPECT_NEAR(scene_y(newest), newest_at, 0.5);

    // Far from the end, the button brings the list back to it.
    pixel_wheel(3000);
    ASSERT_TRUE(jump->isVisible());
    EXPECT_LE(rows_bottom(), scene_y(jump));
    press(jump);
    settle();
    EXPECT_TRUE(at_end());
    EXPECT_TRUE(pinned());
    EXPECT_FALSE(jump->isVisible());
    ASSERT_TRUE(item("h299"));
    EXPECT_NEAR(scene_y(item("h299")), newest_at, 0.5);
}

TEST_F(ListInputTest, OnlyTheRowUnderARestingPointerShowsItsToolbarAsTheListMoves) {
    EXPECT_TRUE(shown_toolbars().empty());
    const QPointF pointer = list->mapToScene({list->width() / 2, list->height() / 2});
    // From elsewhere: a move to where the pointer already is moves nothing.
    QTest::mouseMove(fixture_.window(), {1, 1});
    QTest::mouseMove(fixture_.window(), pointer.toPoint());
    settle();
    const QString first = row_at(pointer);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(shown_toolbars(), std::vector<QString>{first});

    // The list moves under the pointer: scrolled by the program, then to its end, then by the wheel.
    list->setProperty("pinned", false);
    ASSERT_TRUE(QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 100), Q_ARG(int, 1)));
    settle();
    const QString second = row_at(pointer);
    ASSERT_NE(second, first);
    EXPECT_EQ(shown_toolbars(), std::vector<QString>{second});
    QMetaObject::invokeMethod(list, "scrollToEnd");
    settle();
    EXPECT_EQ(shown_toolbars(), toolbars_under(pointer));
    wheel(2);
    EXPECT_EQ(shown_toolbars(), toolbars_under(pointer));
    expect_rows_fit_content();

    // Out of the list, no row is hovered.
    QTest::mouseMove(fixture_.window(), item("composer")->mapToScene({5, 5}).toPoint());
    settle();
    EXPECT_TRUE(shown_toolbars().empty());
}

// A flick under a resting pointer: the rows passing under it, and their controls, stay unhovered until the
// list stops; then the row under the pointer is hovered, as if the pointer had just come to it.
TEST_F(ListInputTest, RowsPassingUnderARestingPointerDuringAFlickStayUnhovered) {
    const QPointF pointer = list->mapToScene({list->width() / 2, list->height() / 2});
    QTest::mouseMove(fixture_.window(), {1, 1});
    QTest::mouseMove(fixture_.window(), pointer.toPoint());
    settle();
    ASSERT_EQ(shown_toolbars(), std::vector<QString>{row_at(pointer)});
    ASSERT_FALSE(hovered_in_list().empty());

    wheel_notch(1);
    wheel_notch(1);
    int moving_frames = 0;
    std::set<QString> passed;
    for (int frame = 0; frame < 600; ++frame) {
        animations_.step(16);
        fixture_.polish();
        fixture_.settle();
        if (!list->property("moving").toBool()) break;
        ++moving_frames;
        passed.insert(row_at(pointer));
        EXPECT_TRUE(shown_toolbars().empty()) << "frame " << frame;
        EXPECT_EQ(hovered_in_list(), std::vector<std::string>{}) << "frame " << frame;
    }
    EXPECT_GT(moving_frames, 5);
    passed.erase(QString());
    EXPECT_GE(passed.size(), 2u);
    settle();
    EXPECT_FALSE(list->property("moving").toBool());
    EXPECT_EQ(shown_toolbars(), std::vector<QString>{row_at(pointer)});
}

// A touchpad's scroll (pixel wheels a frame apart) under a resting pointer moves the list without a flick:
// the rows passing under the pointer stay unhovered while the wheel turns, and the row under it is hovered
// once the wheel has been still for a moment.
TEST_F(ListInputTest, RowsPassingUnderARestingPointerDuringAPixelScrollStayUnhovered) {
    const QPointF pointer = list->mapToScene({list->width() * 0.6, list->height() / 2});
    QTest::mouseMove(fixture_.window(), {1, 1});
    QTest::mouseMove(fixture_.window(), pointer.toPoint());
    settle();
    ASSERT_EQ(shown_toolbars(), std::vector<QString>{row_at(pointer)});
    // The quiet time is real time: held open while the test scrolls, however slowly it runs.
    QObject* quiet = list->findChild<QObject*>("wheel-settle");
    ASSERT_TRUE(quiet);
    quiet->setProperty("interval", 60000);

    std::set<QString> passed;
    for (int frame = 0; frame < 41; ++frame) {
        pixel_wheel(25);
        animations_.step(16);
        settle();
        passed.insert(row_at(pointer));
        EXPECT_TRUE(shown_toolbars().empty()) << "frame " << frame;
        EXPECT_EQ(hovered_in_list(), std::vector<std::string>{}) << "frame " << frame;
    }
    passed.erase(QString());
    EXPECT_GE(passed.size(), 4u);
    quiet->setProperty("interval", 150);
    QTRY_VERIFY(!list->property("scrolling").toBool());
    settle();
    const QString resting = row_at(pointer);
    ASSERT_FALSE(resting.isEmpty());
    EXPECT_EQ(shown_toolbars(), std::vector<QString>{resting});
}

// The pointer rests on a row of a long conversation; then the rows it knew go. The list never calls into
// a row it no longer holds, and nothing is warned.
class RowsLeavingTest : public ListInputTest {
protected:
    void SetUp() override {
        ListInputTest::SetUp();
        centre = list->mapToScene({list->width() / 2, list->height() / 2});
        QTest::mouseMove(fixture_.window(), {1, 1});
        rest_pointer(0);
        ASSERT_FALSE(shown_toolbars().empty());
    }
    void rest_pointer(qreal below_centre) {
        QTest::mouseMove(fixture_.window(), (centre + QPointF(0, below_centre)).toPoint());
        settle();
    }

    const test_support::QtMessages messages;
    QPointF centre;
};

TEST_F(RowsLeavingTest, AnotherChannelsRowsTakeTheirPlace) {
    open_loaded("outro", fixture_rows());
    settle();
    rest_pointer(40);
    open_loaded("geral", core_guilds::generate_sample_messages(300));
    settle();
    rest_pointer(0);
    EXPECT_EQ(shown_toolbars(), toolbars_under(centre)) << "the row under the pointer, of the rows shown now";
    EXPECT_EQ(messages.warnings(), std::vector<std::string>{});
}

// As the Shell clears the conversation when the source signs the person out.
TEST_F(RowsLeavingTest, TheyAreClearedAtASignOut) {
    act([&] { view->clear(); });
    settle();
    EXPECT_EQ(messages.warnings(), std::vector<std::string>{});
}

// A short window over a long conversation whose every row has a reaction, so every row has its "+"; the
// keys start on the newest row's, as Shift+Tab from the composer puts them.
class KeysInRowsTest : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        load({1440, 520});
        std::vector<Message> rows = core_guilds::generate_sample_messages(120);
        for (Message& row : rows) row.reactions = {{"🎉", 1, false}};
        open_loaded("geral", rows);
        settle();
        list = item("message-list");
        click(item("composer"));
        key(Qt::Key_Backtab, Qt::ShiftModifier);
        ASSERT_EQ(row_of(focused()), rows.back().id.text());
        ASSERT_EQ(focused()->objectName(), "add-reaction");
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(fixture_.window(), key, modifiers);
        settle();
    }
    QQuickItem* focused() const { return fixture_.window()->activeFocusItem(); }
    // The id of the message whose row holds `at`, empty outside the rows.
    static std::string row_of(QQuickItem* at) {
        for (QQuickItem* up = at; up != nullptr; up = up->parentItem()) {
            if (up->property("messageId").isValid())
                return up->property("messageId").toString().toStdString();
        }
        return {};
    }
    // Whether all of `at` lies inside the part of the list the page shows: it cuts the bottom off under
    // "jump to latest".
    bool in_sight(QQuickItem* at) const {
        QQuickItem* shown = list->parentItem();
        const QRectF box = at->mapRectToItem(shown, QRectF(0, 0, at->width(), at->height()));
        return at->isVisible() && box.top() >= 0 && box.bottom() <= shown->height();
    }
    // The reactions each message has now, by its id: key, count and whether they are the person's.
    std::map<std::string, std::vector<std::string>> reactions() const {
        std::map<std::string, std::vector<std::string>> out;
        for (const Message& row : view->rows()) {
            for (const auto& reaction : row.reactions)
                out[row.id.text()].push_back(reaction.key + " " + std::to_string(reaction.count) +
                                             (reaction.me ? " mine" : ""));
        }
        return out;
    }
    // The quick reactions of an open menu, in the window's overlay.
    std::vector<QQuickItem*> menu_entries() const {
        std::vector<QQuickItem*> entries;
        const std::function<void(QQuickItem*)> collect = [&](QQuickItem* from) {
            if (from->objectName().startsWith("quick-reaction-") && from->isVisible())
                entries.push_back(from);
            for (QQuickItem* child : from->childItems()) collect(child);
        };
        collect(fixture_.window()->contentItem());
        return entries;
    }

    QQuickItem* list = nullptr;
};

// Each key that scrolls the list hands the keys to a "+" in sight: where they were on screen for the
// Page keys, the oldest row's for Home, the newest's for End. There it is ringed, and Enter, Down and Enter
// put the reaction on that message and no other, drawn as its chip.
TEST_F(KeysInRowsTest, PageKeysHomeAndEndLeaveTheKeysOnARingedStopInSight) {
    const struct {
        const char* name;
        Qt::Key key;
        const char* row;  // the row that must hold the keys, when known
    } presses[] = {
        {"Page Up", Qt::Key_PageUp, nullptr},
        {"Page Up again", Qt::Key_PageUp, nullptr},
        {"Page Down", Qt::Key_PageDown, nullptr},
        {"Home", Qt::Key_Home, "h0"},
        {"End", Qt::Key_End, "h119"},
        {"Page Up from the end", Qt::Key_PageUp, nullptr},
    };
    std::string last;
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        key(press.key);
        QQuickItem* at = focused();
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(at->objectName(), "add-reaction");
        EXPECT_TRUE(in_sight(at)) << "the keys are out of sight";
        EXPECT_TRUE(ring_shown(at)) << "no ring where the keys are";
        const std::string row = row_of(at);
        if (press.row != nullptr)
            EXPECT_EQ(row, press.row);
        else
            EXPECT_NE(row, last) << "the keys stayed on a row the list scrolled past";
        last = row;
    }
    EXPECT_FALSE(list->property("pinned").toBool()) << "Page Up left the end";

    const auto before = reactions();
    QQuickItem* plus = focused();
    const std::string target = row_of(plus);
    key(Qt::Key_Return);
    const std::vector<QQuickItem*> entries = menu_entries();
    ASSERT_FALSE(entries.empty()) << "Enter opened no menu";
    // Opened from the ringed "+" and drawn beside it, not by another row.
    QObject* menu = plus->findChild<QObject*>("dropdown-menu:add-reaction");
    ASSERT_NE(menu, nullptr) << "the menu is not the ringed \"+\"'s";
    EXPECT_TRUE(menu->property("opened").toBool());
    const QRectF beside = plus->mapRectToScene(QRectF(0, 0, plus->width(), plus->height()));
    for (QQuickItem* entry : entries) {
        const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        EXPECT_LT(std::abs(box.left() - beside.left()), box.width());
    }
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    ASSERT_TRUE(menu_entries().empty()) << "the pick did not close the menu";
    auto after = reactions();
    ASSERT_EQ(after[target].size(), 2u) << "no reaction added to the ringed row's message";
    const std::string picked = after[target][1].substr(0, after[target][1].find(' '));
    after[target] = before.at(target);
    EXPECT_EQ(after, before) << "another message changed";
    QQuickItem* chip = inside(QString::fromStdString(target), QString::fromStdString("reaction-" + picked));
    ASSERT_NE(chip, nullptr);
    EXPECT_TRUE(in_sight(chip)) << "the new chip is not drawn in sight";
}

// The newest row's "+" and its toolbar's react button lie at the window's foot, with no room below them for
// the react menu: a click opens it wholly above the button, and a second click at the same spot closes it
// and adds no reaction. A right press on the row opens its menu clear of the pointer, and a click at the
// same spot adds nothing either.
TEST_F(KeysInRowsTest, AtTheFootTheMenuOpensBesideWhatOpenedItAndASecondClickAddsNothing) {
    const std::string newest = view->rows().back().id.text();
    const QString row_id = QString::fromStdString(newest);
    const auto box = [](QQuickItem* at) {
        return at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    };
    const auto shown_menu = [&](QQuickItem* opener) -> QObject* {
        for (QObject* menu : opener->findChildren<QObject*>()) {
            if (menu->objectName().startsWith("dropdown-menu:") && menu->property("visible").toBool())
                return menu;
        }
        return nullptr;
    };
    const auto drawn = [&](QObject* menu) { return box(menu->property("background").value<QQuickItem*>()); };
    const QRectF window(QPointF(0, 0), fixture_.window()->size());
    const auto before = reactions();
    for (const char* name : {"add-reaction", "react", "pointer"}) {
        SCOPED_TRACE(name);
        hover(row_id);
        const bool pointer = std::string_view(name) == "pointer";
        QQuickItem* opener = pointer ? item(row_id) : inside(row_id, QString::fromLatin1(name));
        ASSERT_NE(opener, nullptr);
        const QRectF button = box(opener);
        const QPointF at = pointer ? button.center() + QPointF(button.width() / 4, 0) : button.center();
        QTest::mouseMove(fixture_.window(), at.toPoint());
        settle();
        QTest::mouseClick(fixture_.window(), pointer ? Qt::RightButton : Qt::LeftButton, {}, at.toPoint());
        settle();
        QObject* menu = shown_menu(opener);
        ASSERT_NE(menu, nullptr) << "the click opened no menu";
        const QRectF shown = drawn(menu);
        if (pointer) {
            EXPECT_FALSE(shown.contains(at)) << "the menu lies under the pointer";
        } else {
            EXPECT_FALSE(shown.intersects(button)) << "the menu lies over its button";
            EXPECT_LE(shown.bottom(), button.top()) << "not above its button";
        }
        EXPECT_TRUE(window.contains(shown)) << "the menu is cut by the window";
        for (QQuickItem* entry : menu_entries()) {
            EXPECT_TRUE(shown.contains(box(entry))) << entry->objectName().toStdString() << " is cut off";
        }
        screenshot((std::string("menu-at-the-foot-") + name + ".png").c_str());

        QTest::mouseClick(fixture_.window(), Qt::LeftButton, {}, at.toPoint());
        settle();
        calls->complete_all();
        settle();
        EXPECT_EQ(reactions(), before) << "the second click reacted";
        EXPECT_TRUE(source->reacts.empty());
        EXPECT_EQ(shown_menu(opener), nullptr) << "the second click left the menu open";
        EXPECT_TRUE(menu_entries().empty()) << "a menu is open";
        QTest::keyClick(fixture_.window(), Qt::Key_Escape);
        settle();
    }
}

TEST(MenuAtTheFoot, HoldsAtScaleTwo) {
    ui_kit::testing::expect_passes_at_scale(
        2, "KeysInRowsTest.AtTheFootTheMenuOpensBesideWhatOpenedItAndASecondClickAddsNothing", 1);
}

// Messages coming in at the end carry the list past the row that holds the keys, so far that the list
// gives it to one of them: the keys stay with the list, ringed, not with a new message.
TEST_F(KeysInRowsTest, MessagesComingInCarryNoKeysAlong) {
    ASSERT_TRUE(list->property("pinned").toBool());
    auto page = view->rows();
    for (int i = 0; i < 40; ++i)
        page.emplace_back("n" + std::to_string(i), "ana", "10:10", "chegou mais uma");
    source->pages["geral"] = page;
    act([&] { view->refresh(); });
    calls->complete_all();
    settle();
    ASSERT_TRUE(list->property("atYEnd").toBool());
    EXPECT_EQ(focused(), list) << "the keys went on with the row of " << row_of(focused());
    EXPECT_TRUE(item("message-list-focus")->isVisible()) << "the list holds the keys without a ring";
}

// A row in sight grows long (its message edited) and pushes the row that holds the keys far out of sight,
// the list not moving: the keys stay with the list, ringed, not out of sight in a row kept for another.
TEST_F(KeysInRowsTest, ARowThatGrowsPushesNoKeysOutOfSight) {
    key(Qt::Key_PageUp);
    const std::string held = row_of(focused());
    ASSERT_FALSE(held.empty());
    auto page = view->rows();
    const std::size_t top = view->top_row();
    ASSERT_LT(top, page.size());
    ASSERT_NE(page[top].id.text(), held);
    std::string long_text;
    for (int line = 0; line < 60; ++line) long_text += "Uma linha e mais outra, ";
    page[top].text = long_text;
    source->pages["geral"] = page;
    act([&] { view->refresh(); });
    calls->complete_all();
    settle();
    EXPECT_EQ(focused(), list) << "the keys stayed in the row of " << row_of(focused());
    EXPECT_TRUE(item("message-list-focus")->isVisible()) << "the list holds the keys without a ring";
}

// The wheel takes the row that held the keys out of sight, just past the list's edge or so far that the
// list gives the row to other messages: the keys stay with none of them, nor does a react menu the row had
// open, which would react to a message out of sight from under another row. The list holds the keys,
// ringed, and Enter, Down and Enter change nothing.
struct OutOfSight {
    const char* name;
    bool menu_open;
    bool far;  // until the row is kept for another message
};
void PrintTo(const OutOfSight& case_, std::ostream* out) {
    *out << case_.name << " (" << (case_.menu_open ? "its menu open" : "no menu open") << ", "
         << (case_.far ? "until the row is kept for another message" : "just past the list's edge") << ")";
}

class KeysOutOfSightTest : public KeysInRowsTest, public ::testing::WithParamInterface<OutOfSight> {};

TEST_P(KeysOutOfSightTest, TheListTakesTheKeysAndNoMenuStaysOpen) {
    QQuickItem* plus = focused();
    if (GetParam().menu_open) {
        key(Qt::Key_Return);
        ASSERT_FALSE(menu_entries().empty()) << "Enter on the + opened no menu";
    }
    // The list's content moves its origin as rows are measured: its top row tells how far it went.
    const auto gone = [&] { return GetParam().far ? view->top_row() < 90 : !in_sight(plus); };
    for (int turn = 0; turn < 60 && !gone(); ++turn) {
        // High on the list, above the menu, which opens just above the newest row's "+".
        const QPointF at = list->mapToScene({list->width() * 0.75, list->height() / 5});
        QWheelEvent event(at, fixture_.window()->mapToGlobal(at), {0, GetParam().far ? 400 : 40}, {},
                          Qt::NoButton, Qt::NoModifier, Qt::ScrollUpdate, false);
        event.setTimestamp(1000 + 16 * turn);
        QGuiApplication::sendEvent(fixture_.window(), &event);
        settle();
    }
    ASSERT_TRUE(gone()) << "the wheel did not scroll";
    EXPECT_TRUE(menu_entries().empty()) << "the menu stayed open with its row out of sight";
    const std::string row = row_of(focused());
    EXPECT_EQ(focused(), list) << "the keys stayed in the row of " << row;
    EXPECT_TRUE(item("message-list-focus")->isVisible()) << "the list holds the keys without a ring";
    const auto before = reactions();
    key(Qt::Key_Return);
    EXPECT_TRUE(menu_entries().empty()) << "Enter opened a menu for " << row;
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(reactions(), before);
}

INSTANTIATE_TEST_SUITE_P(Wheel, KeysOutOfSightTest,
                         ::testing::Values(OutOfSight{"JustPastTheEdge", false, false},
                                           OutOfSight{"JustPastTheEdgeWithItsMenuOpen", true, false},
                                           OutOfSight{"KeptForAnotherMessage", false, true},
                                           OutOfSight{"KeptForAnotherMessageWithItsMenuOpen", true, true}),
                         [](const ::testing::TestParamInfo<OutOfSight>& info) { return info.param.name; });

}  // namespace
}  // namespace feature_messages::ui::testing
