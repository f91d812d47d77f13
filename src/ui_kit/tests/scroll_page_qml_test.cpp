#include <gtest/gtest.h>

#include <QQuickItem>
#include <QTest>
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

// A page of many buttons, then a long text and a text field before the last button; 24 px between the
// buttons, so each ring stands alone. `clicked` names the last button that took a click.
constexpr const char* kPage = R"(
    import QtQuick
    import Tavix.Kit
    Rectangle {
        id: root
        property string clicked: ""
        readonly property color ring: Kit.ringOn(Kit.colors["background"], "transparent")
        color: Kit.colors["background"]
        KitScrollPage {
            id: page
            objectName: "page"
            x: 20; y: 20; width: 360; height: 260
            contentHeight: column.implicitHeight
            Column {
                id: column
                x: 20; padding: 12; spacing: 24
                Repeater {
                    model: 24
                    KitButton {
                        required property int index
                        objectName: "button-" + index
                        text: "Botão " + index
                        style: KitButton.Outline
                        onClicked: root.clicked = objectName
                    }
                }
                Text { objectName: "long-text"; width: 300; height: 900; text: "texto longo"; color: "gray" }
                KitTextField { objectName: "field"; width: 200 }
                KitButton { objectName: "button-24"; text: "Depois"; onClicked: root.clicked = objectName }
            }
        }
    }
)";

class ScrollPageTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(theme::install(embedded()));
        theme::set_appearance(tokens::Appearance::Light);
        ASSERT_TRUE(fixture_.load_source(kPage, {}, {400, 300})) << fixture_.errors().toStdString();
        page_ = fixture_.find(QStringLiteral("page"));
        ASSERT_NE(page_, nullptr);
    }

    QQuickItem* find(const std::string& name) {
        return test_support::find_item(fixture_.root(), QString::fromStdString(name));
    }
    QQuickItem* focused() const { return fixture_.window()->activeFocusItem(); }
    QRect scene_box(QQuickItem* item) const {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toRect();
    }
    bool wholly_in_sight(QQuickItem* item) const { return scene_box(page_).contains(scene_box(item)); }
    void press(Qt::Key key) {
        QTest::keyClick(fixture_.window(), key);
        fixture_.settle();
    }

    // Where the ring's colour is drawn outside every control: the box round all of it, empty for none.
    QRect drawn_rings() {
        std::vector<QRect> controls;
        for (int i = 0; find("button-" + std::to_string(i)) != nullptr; ++i)
            controls.push_back(scene_box(find("button-" + std::to_string(i))));
        const QRgb ring = fixture_.root()->property("ring").value<QColor>().rgb();
        return testing::ring_drawn(fixture_.grab(), ring, controls);
    }
    // One ring is drawn, round the item that holds the keys (3 px outside a control, on the page's edge
    // for the page), and it lies in the page's sight.
    ::testing::AssertionResult one_ring_on_the_keys() {
        QQuickItem* keys = focused();
        if (keys == nullptr) return ::testing::AssertionFailure() << "nothing holds the keys";
        const QRect expected = keys == page_ ? scene_box(page_) : scene_box(keys).adjusted(-3, -3, 3, 3);
        return testing::one_ring_at(drawn_rings(), expected, scene_box(page_),
                                    keys->objectName().toStdString());
    }
    std::string clicked() const { return fixture_.root()->property("clicked").toString().toStdString(); }

    test_support::QmlFixture fixture_;
    QQuickItem* page_ = nullptr;
};

// Page Down and End leave the keys on the last button wholly in sight, Page Up and Home on the first (the
// way the page went, as a list does), unless the focused one is still wholly in sight; each time one ring
// shows where the keys are, and Enter clicks that button and no other.
TEST_F(ScrollPageTest, ScrollingKeysKeepTheKeysOnAControlInSight) {
    find("button-0")->forceActiveFocus(Qt::TabFocusReason);
    fixture_.settle();
    ASSERT_TRUE(one_ring_on_the_keys());
    const Qt::Key keys[] = {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_PageUp,
                            Qt::Key_Home,     Qt::Key_PageDown, Qt::Key_End,      Qt::Key_Home};
    for (const Qt::Key key : keys) {
        const double before = page_->property("contentY").toDouble();
        QQuickItem* held = focused();
        press(key);
        SCOPED_TRACE(QTest::toString(key));
        ASSERT_NE(page_->property("contentY").toDouble(), before) << "the key scrolled the page";
        QQuickItem* keys_on = focused();
        ASSERT_TRUE(keys_on->objectName().startsWith(QStringLiteral("button-")))
            << keys_on->objectName().toStdString();
        EXPECT_TRUE(wholly_in_sight(keys_on)) << keys_on->objectName().toStdString();
        EXPECT_TRUE(one_ring_on_the_keys());
        if (keys_on != held) {
            // The next button the way the page went lies beyond its edge.
            const bool down = key == Qt::Key_PageDown || key == Qt::Key_End;
            const int index = keys_on->objectName().mid(7).toInt() + (down ? 1 : -1);
            if (QQuickItem* beyond = find("button-" + std::to_string(index)); beyond != nullptr) {
                EXPECT_FALSE(wholly_in_sight(beyond)) << beyond->objectName().toStdString();
            }
        }
        const std::string name = keys_on->objectName().toStdString();
        press(Qt::Key_Return);
        EXPECT_EQ(clicked(), name);
        fixture_.root()->setProperty("clicked", QString());
    }
}

// Scrolled to a long text with no control in sight, the page keeps the keys and rings itself, and Enter
// clicks nothing; the next scrolling key that brings a control in sight hands the keys to it.
TEST_F(ScrollPageTest, WithNoControlInSightThePageRingsItself) {
    QQuickItem* last = find("button-23");
    last->forceActiveFocus(Qt::TabFocusReason);
    fixture_.settle();
    press(Qt::Key_PageDown);
    ASSERT_FALSE(wholly_in_sight(last));
    ASSERT_EQ(focused(), page_) << focused()->objectName().toStdString();
    EXPECT_TRUE(one_ring_on_the_keys());
    press(Qt::Key_Return);
    EXPECT_EQ(clicked(), "");
    press(Qt::Key_End);
    EXPECT_EQ(focused(), find("button-24"));
    EXPECT_TRUE(one_ring_on_the_keys());
    press(Qt::Key_Return);
    EXPECT_EQ(clicked(), "button-24");
}

// The keys put on the page by a press on its empty part: Down scrolls it by a line and rings its edge, and
// Enter clicks nothing; at the first key that scrolls by pages they go to a control in sight, ringed, as
// from a control; a text field keeps Home and End.
TEST_F(ScrollPageTest, ThePagePressedHandsItsKeysOnAtAScrollingKeyAndATextFieldKeepsHomeAndEnd) {
    QTest::mouseClick(fixture_.window(), Qt::LeftButton, Qt::NoModifier, QPoint(360, 150));
    fixture_.settle();
    ASSERT_EQ(focused(), page_);
    EXPECT_TRUE(drawn_rings().isEmpty()) << "a press rings nothing";
    press(Qt::Key_Down);
    EXPECT_GT(page_->property("contentY").toDouble(), 0) << "Down scrolled nothing";
    ASSERT_EQ(focused(), page_);
    EXPECT_TRUE(one_ring_on_the_keys()) << "after Down";
    press(Qt::Key_Return);
    EXPECT_EQ(clicked(), "");
    press(Qt::Key_PageDown);
    ASSERT_TRUE(focused()->objectName().startsWith(QStringLiteral("button-")))
        << focused()->objectName().toStdString();
    EXPECT_TRUE(wholly_in_sight(focused()));
    EXPECT_TRUE(one_ring_on_the_keys());
    QQuickItem* field = find("field");
    field->forceActiveFocus(Qt::TabFocusReason);
    fixture_.settle();
    const double y = page_->property("contentY").toDouble();
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
        press(key);
        EXPECT_EQ(focused(), field) << QTest::toString(key);
        EXPECT_EQ(page_->property("contentY").toDouble(), y) << QTest::toString(key);
    }
}

}  // namespace
}  // namespace ui_kit
