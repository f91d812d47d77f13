// The keys in a list that makes its lines as they scroll in: which of its lines a key takes them to while the
// list is still making or placing some.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QTest>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "drawn_ring.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/theme.h"

namespace ui_kit {
namespace {

using testing::KitTest;

// Makes the lines a list makes in the background (those of its margin) only when the test says so, as a
// window does between its frames.
class HeldMaking final : public QQmlIncubationController {
public:
    // The oldest line waiting is begun: made and handed to its list, which puts it in `content`, the rest
    // of its making (its bindings, its completion) still to come, so the list has not placed it.
    void begin_one(QQuickItem* content) {
        go_ = true;
        const auto stop = QObject::connect(content, &QQuickItem::childrenChanged, [this] { go_ = false; });
        incubateWhile(&go_);
        QObject::disconnect(stop);
    }
    // The line begun first is made to its end, and its list places it; the next one waits.
    void finish_one() {
        go_ = true;
        incubateWhile(&go_);
    }

protected:
    void incubatingObjectCountChanged(int count) override {
        if (count < count_) go_ = false;
        count_ = count;
    }

private:
    std::atomic<bool> go_ = false;
    int count_ = 0;
};

// A list of 60 lines with a margin it makes in the background: a heading that takes no keys, then one
// button a line; a button before it and one after. A press on the list gives it the keys, as the server
// column does. `clicked` names the last button that took a click; line `grownLine` is `growth` taller.
constexpr const char* kList = R"(
    import QtQuick
    import Tavix.Kit
    Rectangle {
        id: root
        property string clicked: ""
        property int grownLine: -1
        property int growth: 0
        readonly property color ring: Kit.ringOn(Kit.colors["background"], "transparent")
        color: Kit.colors["background"]
        KitButton { objectName: "before"; x: 20; y: 8; text: "Antes"; onClicked: root.clicked = objectName }
        ListView {
            id: list
            objectName: "list"
            x: 20; y: 60; width: 300; height: 240
            clip: true
            topMargin: 8
            bottomMargin: 8
            cacheBuffer: 80
            keyNavigationEnabled: false
            currentIndex: -1
            model: 60
            KeysInSight {
                id: sight
                view: list
                margin: 8
                line: 40
                ordered: true
                entersAtEnds: true
            }
            Keys.onPressed: function(event) { event.accepted = sight.answer(event.key) }
            TapHandler { onTapped: list.forceActiveFocus(Qt.MouseFocusReason) }
            delegate: Item {
                id: line
                required property int index
                width: 300
                height: (index === 0 ? 48 : 40) + (index === root.grownLine ? root.growth : 0)
                Text { visible: line.index === 0; y: 12; text: "Título"; color: "gray" }
                KitButton {
                    objectName: "row-" + line.index
                    visible: line.index > 0
                    x: 8; y: 4
                    text: "Linha " + line.index
                    onClicked: root.clicked = objectName
                }
            }
        }
        KitButton { objectName: "after"; x: 20; y: 316; text: "Depois"; onClicked: root.clicked = objectName }
    }
)";

class KeysInSightListTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(theme::install(embedded()));
        theme::set_appearance(tokens::Appearance::Light);
    }

    // A fresh window of the list, whose margin's first line waits to be made.
    ::testing::AssertionResult load() {
        making_.reset();
        fixture_ = std::make_unique<test_support::QmlFixture>();
        making_ = std::make_unique<HeldMaking>();
        fixture_->engine().setIncubationController(making_.get());
        if (!fixture_->load_source(kList, {}, {400, 360}))
            return ::testing::AssertionFailure() << fixture_->errors().toStdString();
        list_ = fixture_->find(QStringLiteral("list"));
        if (list_ == nullptr) return ::testing::AssertionFailure() << "no list";
        if (!QTest::qWaitFor([&] { return making_->incubatingObjectCount() > 0; }, 10000))
            return ::testing::AssertionFailure() << "the list asked for no line of its margin";
        return ::testing::AssertionSuccess();
    }

    QQuickItem* find(const std::string& name) const {
        return test_support::find_item(fixture_->root(), QString::fromStdString(name));
    }
    QQuickItem* content() const { return list_->property("contentItem").value<QQuickItem*>(); }
    QQuickItem* focused() const { return fixture_->window()->activeFocusItem(); }
    std::string focused_name() const {
        const QQuickItem* item = focused();
        if (item == nullptr) return "(nothing)";
        if (item == list_) return "the list";
        return item->objectName().isEmpty() ? "(a line being made)" : item->objectName().toStdString();
    }
    QRect scene_box(const QQuickItem* item) const {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }
    // The line the list shows at `index`, if it made one.
    QQuickItem* line_at(int index) const {
        QQuickItem* line = nullptr;
        QMetaObject::invokeMethod(list_, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, line), Q_ARG(int, index));
        return line;
    }
    // The lines in the list's content that it shows at no index.
    int lines_unplaced() const {
        int unplaced = 0;
        const int count = list_->property("count").toInt();
        for (QQuickItem* child : content()->childItems()) {
            bool shown = false;
            for (int i = 0; i < count && !shown; ++i) shown = line_at(i) == child;
            unplaced += shown ? 0 : 1;
        }
        return unplaced;
    }
    void press(Qt::Key key) {
        QTest::keyClick(fixture_->window(), key);
        fixture_->settle();
    }
    // A press on the list beside its buttons.
    void press_on_the_list() {
        QTest::mouseClick(fixture_->window(), Qt::LeftButton, Qt::NoModifier,
                          list_->mapToScene(QPointF(250, 100)).toPoint());
        fixture_->settle();
    }

    // One ring is drawn, round the button that holds the keys and inside the list's sight; Enter clicks
    // that button and no other.
    ::testing::AssertionResult one_ring_on_the_keys_and_enter_clicks_them() {
        QQuickItem* keys = focused();
        if (keys == nullptr || keys == list_)
            return ::testing::AssertionFailure() << focused_name() << " holds the keys";
        std::vector<QRect> controls{scene_box(find("before")), scene_box(find("after"))};
        for (int i = 1; i < 60; ++i) {
            if (QQuickItem* button = find("row-" + std::to_string(i))) controls.push_back(scene_box(button));
        }
        const QRgb ring = fixture_->root()->property("ring").value<QColor>().rgb();
        auto drawn =
            testing::one_ring_at(testing::ring_drawn(fixture_->grab(), ring, controls),
                                 scene_box(keys).adjusted(-3, -3, 3, 3), scene_box(list_), focused_name());
        if (!drawn) return drawn;
        const std::string name = focused_name();
        fixture_->root()->setProperty("clicked", QString());
        press(Qt::Key_Return);
        const std::string clicked = fixture_->root()->property("clicked").toString().toStdString();
        if (clicked != name) return ::testing::AssertionFailure() << "Enter clicked \"" << clicked << "\"";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<test_support::QmlFixture> fixture_;
    // Gone before the engine it is set on.
    std::unique_ptr<HeldMaking> making_;
    QQuickItem* list_ = nullptr;
};

// A line of the list's margin still being made lies in the list's content at no place yet, over its first
// lines; one made to its end since the list last put its lines in order lies among them where it was begun.
// Whichever way the keys come in at the list's top, they land on its first line, ringed, and Enter clicks it.
TEST_F(KeysInSightListTest, TheKeysComeInAtTheFirstLineWhateverTheListIsStillMaking) {
    enum class Entry { TabFromBefore, TabFromThePressedList, HomeOnThePressedList };
    const struct {
        const char* what;
        bool made_since;  // the line is made to its end and placed before the key
        Entry entry;
    } cases[] = {
        {"Tab from before the list, a line being made", false, Entry::TabFromBefore},
        {"Tab from the list pressed, a line being made", false, Entry::TabFromThePressedList},
        {"Home on the list pressed, a line being made", false, Entry::HomeOnThePressedList},
        {"Tab from before the list, a line placed since", true, Entry::TabFromBefore},
        {"Tab from the list pressed, a line placed since", true, Entry::TabFromThePressedList},
        {"Home on the list pressed, a line placed since", true, Entry::HomeOnThePressedList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(load());
        making_->begin_one(content());
        fixture_->settle();
        ASSERT_EQ(lines_unplaced(), 1) << "no line is being made";
        if (c.made_since) {
            making_->finish_one();
            fixture_->settle();
            ASSERT_EQ(lines_unplaced(), 0) << "the line was not placed";
            ASSERT_NE(content()->childItems().at(1), line_at(1)) << "the line placed came in first";
        }
        if (c.entry == Entry::TabFromBefore) {
            find("before")->forceActiveFocus(Qt::TabFocusReason);
            fixture_->settle();
        } else {
            press_on_the_list();
            ASSERT_EQ(focused(), list_);
        }
        press(c.entry == Entry::HomeOnThePressedList ? Qt::Key_Home : Qt::Key_Tab);
        EXPECT_EQ(focused_name(), "row-1");
        EXPECT_TRUE(one_ring_on_the_keys_and_enter_clicks_them());
    }
}

// At the list's end, the line before the last grows over it, and Shift+Tab comes in before the list has laid
// its lines out again (a key that comes before the next frame): the keys land on the last line all the same,
// ringed in sight, and Enter clicks it.
TEST_F(KeysInSightListTest, ShiftTabComesInAtTheLastLineWhileALineAboveItGrows) {
    ASSERT_TRUE(load());
    press_on_the_list();
    press(Qt::Key_End);
    ASSERT_EQ(focused_name(), "row-59");
    press(Qt::Key_Tab);
    ASSERT_EQ(focused_name(), "after");
    fixture_->root()->setProperty("grownLine", 58);
    fixture_->root()->setProperty("growth", 60);
    QQuickItem* last = line_at(59);
    ASSERT_NE(last, nullptr);
    int under_its_middle = -1;
    QMetaObject::invokeMethod(list_, "indexAt", Q_RETURN_ARG(int, under_its_middle),
                              Q_ARG(qreal, last->x() + 10), Q_ARG(qreal, last->y() + last->height() / 2));
    ASSERT_EQ(under_its_middle, 58) << "the list laid its lines out at once";
    // Shift held already: the window passes no event between the growth and the key.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::sendEvent(fixture_->window(), &key);
    }
    fixture_->settle();
    EXPECT_EQ(focused_name(), "row-59");
    EXPECT_TRUE(one_ring_on_the_keys_and_enter_clicks_them());
}

}  // namespace
}  // namespace ui_kit
