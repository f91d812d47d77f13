// The kit's menu opened by a button or a pointer's press, clicked as a person would.
#include <gtest/gtest.h>

#include <QLineF>
#include <QTest>

#include <vector>

#include "menu_mark.h"
#include "test_support/item_search.h"
#include "test_support/qml_fixture.h"
#include "theme_fixture.h"
#include "ui_kit/theme.h"

namespace ui_kit {
namespace {

using testing::KitTest;

// A button at `buttonY` of a 400x300 window that opens a menu of `entries` entries; the entries count the
// picks and keep the last one's text. With `chosen`, the entries are choices and that one is the current.
// A right press on the ground opens the menu at the pointer.
constexpr const char* kScene = R"(
    import QtQuick
    import Tavix.Kit
    Rectangle {
        id: root
        required property real buttonY
        required property int entries
        property int chosen: -1
        property int picks: 0
        property string picked
        color: "white"
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            onClicked: function(mouse) { pointerMenu.openAt(Qt.point(mouse.x, mouse.y)) }
            KitMenu {
                id: pointerMenu
                objectName: "pointer-menu"
                Repeater {
                    model: 3
                    KitMenuItem { required property int index; text: "At the pointer " + index }
                }
            }
        }
        KitButton {
            id: button
            objectName: "button"
            x: 150
            y: root.buttonY
            text: "Open"
            onClicked: menu.openBeside(button)
            KitMenu {
                id: menu
                objectName: "menu"
                Repeater {
                    model: root.entries
                    KitMenuItem {
                        required property int index
                        objectName: "entry-" + index
                        text: "Entry " + index
                        checkable: root.chosen >= 0
                        checked: index === root.chosen
                        onTriggered: {
                            ++root.picks
                            root.picked = text
                        }
                    }
                }
            }
        }
    }
)";

class MenuQmlTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(theme::install(embedded()));
    }
    void load(qreal button_y, int entries, int chosen = -1) {
        ASSERT_TRUE(fixture_.load_source(QString::fromLatin1(kScene),
                                         {{"buttonY", button_y}, {"entries", entries}, {"chosen", chosen}},
                                         {400, 300}))
            << fixture_.errors().toStdString();
    }
    QObject* menu(const char* name) const {
        return fixture_.root()->findChild<QObject*>(QString::fromLatin1(name));
    }
    bool shown(const char* name) const { return menu(name)->property("visible").toBool(); }
    // Where the menu is drawn: its panel, all of it.
    QRectF drawn(const char* name) const {
        auto* panel = menu(name)->property("background").value<QQuickItem*>();
        return panel->mapRectToScene(QRectF(0, 0, panel->width(), panel->height()));
    }
    QRectF button() const {
        QQuickItem* button = fixture_.find(QStringLiteral("button"));
        return button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    }
    // The entries drawn as the current one and wholly inside the drawn menu, by index.
    std::vector<int> marked_in_sight(int entries) {
        const QImage shot = fixture_.grab();
        const QRectF menu = drawn("menu");
        std::vector<int> marked;
        for (int i = 0; i < entries; ++i) {
            auto* entry =
                test_support::find_item(fixture_.window()->contentItem(), QStringLiteral("entry-%1").arg(i));
            if (entry == nullptr) continue;
            const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
            if (menu.contains(box) && testing::mark_drawn(shot, *entry)) marked.push_back(i);
        }
        return marked;
    }
    void key(Qt::Key key) {
        QTest::keyClick(fixture_.window(), key);
        fixture_.settle();
    }
    // Opened as a person opens it by the keys: the button ringed, then Enter.
    void open_by_the_keys() {
        fixture_.find(QStringLiteral("button"))->forceActiveFocus(Qt::TabFocusReason);
        key(Qt::Key_Return);
        ASSERT_TRUE(shown("menu"));
    }
    void click_at(QPointF at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(fixture_.window(), button, {}, at.toPoint());
        fixture_.settle();
    }

    test_support::QmlFixture fixture_;
};

// Opened by its button near the window's top or foot, the menu lies wholly beside it at its own size, below
// where it fits and above where not; a second click on the button closes it and picks nothing; a third opens
// it again.
TEST_F(MenuQmlTest, ItOpensBesideItsButtonAndASecondClickThereClosesIt) {
    const struct {
        const char* what;
        qreal button_y;
        bool below;
    } cases[] = {{"at the top", 20, true}, {"at the foot", 250, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.button_y, 5);
        const QRectF around = button();
        click_at(around.center());
        ASSERT_TRUE(shown("menu"));
        const QRectF menu = drawn("menu");
        EXPECT_FALSE(menu.intersects(around)) << "over its button";
        EXPECT_EQ(menu.top() >= around.bottom(), c.below);
        EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(menu)) << "out of the window";
        EXPECT_NEAR(menu.left(), around.left(), 0.5) << "not by its button";
        EXPECT_EQ(menu.height(), this->menu("menu")->property("implicitHeight").toReal())
            << "not its own size";

        click_at(around.center());
        EXPECT_FALSE(shown("menu")) << "a second click did not close it";
        EXPECT_EQ(fixture_.root()->property("picks").toInt(), 0);
        click_at(around.center());
        EXPECT_TRUE(shown("menu")) << "a third click did not open it";
    }
}

// A menu taller than the room both above and below its button lies on the roomier side, cut to it, and the
// arrow keys bring its last entry into sight.
TEST_F(MenuQmlTest, AMenuTallerThanEitherRoomIsCutToTheRoomierSideAndScrolls) {
    load(100, 20);
    const QRectF around = button();
    click_at(around.center());
    ASSERT_TRUE(shown("menu"));
    const QRectF menu = drawn("menu");
    EXPECT_FALSE(menu.intersects(around));
    EXPECT_GE(menu.top(), around.bottom()) << "below has more room";
    EXPECT_LE(menu.bottom(), 300);
    auto* last = test_support::find_item(fixture_.window()->contentItem(), QStringLiteral("entry-19"));
    ASSERT_NE(last, nullptr);
    EXPECT_GT(last->mapToScene({0, 0}).y(), menu.bottom()) << "not cut";
    for (int i = 0; i < 20; ++i) QTest::keyClick(fixture_.window(), Qt::Key_Down);
    fixture_.settle();
    const QRectF entry = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
    EXPECT_TRUE(menu.contains(entry)) << "the last entry is out of sight";
}

// Opened by the keys, the menu marks an entry in sight at once: its first, or its current choice where it
// has one, scrolled to where the menu is cut.
TEST_F(MenuQmlTest, OpenedByTheKeysItMarksItsFirstEntryOrItsCurrentChoiceInSight) {
    const struct {
        const char* what;
        qreal button_y;
        int entries;
        int chosen;
        int marked;
    } cases[] = {{"no choice", 20, 5, -1, 0},
                 {"a choice", 20, 5, 3, 3},
                 {"a choice out of sight, cut", 100, 20, 17, 17}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        load(c.button_y, c.entries, c.chosen);
        open_by_the_keys();
        EXPECT_EQ(marked_in_sight(c.entries), std::vector<int>{c.marked});
    }
}

// The arrows go round the entries: Up in a menu freshly opened (by the keys or a click) marks its last entry,
// Down from there its first, Up again its last; Enter picks the one marked, and the keys go back to the
// button, ringed where the keys opened it. Escape, after a move, gives them back the same way.
TEST_F(MenuQmlTest, UpInAFreshMenuMarksItsLastEntryAndEnterPicksIt) {
    for (const bool by_keys : {true, false}) {
        SCOPED_TRACE(by_keys ? "opened by the keys" : "opened by a click");
        load(20, 5);
        const auto open = [&] {
            if (by_keys) {
                open_by_the_keys();
            } else {
                click_at(button().center());
                ASSERT_TRUE(shown("menu"));
            }
        };
        open();
        key(Qt::Key_Up);
        EXPECT_EQ(marked_in_sight(5), std::vector<int>{4}) << "Up from the start";
        key(Qt::Key_Down);
        EXPECT_EQ(marked_in_sight(5), std::vector<int>{0}) << "Down from the last";
        key(Qt::Key_Up);
        EXPECT_EQ(marked_in_sight(5), std::vector<int>{4}) << "Up from the first";
        key(Qt::Key_Return);
        EXPECT_FALSE(shown("menu")) << "Enter left it open";
        EXPECT_EQ(fixture_.root()->property("picked").toString().toStdString(), "Entry 4");
        EXPECT_EQ(fixture_.root()->property("picks").toInt(), 1);
        QQuickItem* opener = fixture_.find(QStringLiteral("button"));
        EXPECT_TRUE(opener->hasActiveFocus()) << "the keys did not go back to the button";
        EXPECT_EQ(opener->property("visualFocus").toBool(), by_keys);

        open();
        key(Qt::Key_Down);
        key(Qt::Key_Escape);
        EXPECT_FALSE(shown("menu"));
        EXPECT_EQ(fixture_.root()->property("picks").toInt(), 1) << "Escape picked";
        EXPECT_TRUE(opener->hasActiveFocus()) << "Escape: the keys did not go back to the button";
        EXPECT_EQ(opener->property("visualFocus").toBool(), by_keys) << "Escape";
    }
}

// Opened by a right press, the menu lies beside the pointer, clear of it, in any corner of the window.
TEST_F(MenuQmlTest, AtThePointerItOpensClearOfIt) {
    load(250, 5);
    for (const QPointF at : {QPointF(20, 20), QPointF(380, 20), QPointF(20, 290), QPointF(390, 290)}) {
        SCOPED_TRACE(::testing::Message() << at.x() << "," << at.y());
        click_at(at, Qt::RightButton);
        ASSERT_TRUE(shown("pointer-menu"));
        const QRectF menu = drawn("pointer-menu");
        EXPECT_FALSE(menu.contains(at)) << "under the pointer";
        EXPECT_TRUE(QRectF(0, 0, 400, 300).contains(menu));
        EXPECT_LT(QLineF(at, menu.center()).length(), menu.width()) << "not by the pointer";
        QTest::keyClick(fixture_.window(), Qt::Key_Escape);
        fixture_.settle();
    }
}

}  // namespace
}  // namespace ui_kit
