#include "ui_kit/key_return.h"

#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QQuickWindow>
#include <QTest>

#include "test_support/qml_fixture.h"

Q_IMPORT_QML_PLUGIN(Tavix_KitPlugin)

namespace ui_kit {
namespace {

// Two takers of the keys, as a dialog and a menu opened from it, an opener, and a landing that puts keys
// left with nothing on "first" and counts how often it did.
constexpr const char* kTakers = R"(
    import QtQuick
    import QtQuick.Controls.Basic
    import Tavix.Kit
    Item {
        id: root
        property bool dialog: false
        property bool menu: false
        property int landed: 0
        property bool landedRinged: false
        // The reason the opener's focus came with, as a view that reads it sees it when the keys arrive.
        property int arrival: -1
        readonly property Item focused: Window.activeFocusItem
        onFocusedChanged: if (focused !== null && focused.objectName === "opener") arrival = focused.focusReason
        KeyLanding {
            rest: rest
            onWanted: function(ringed) {
                root.landed++
                root.landedRinged = ringed
                first.forceActiveFocus()
            }
        }
        Item { id: rest; objectName: "rest"; focus: true }
        Button { objectName: "opener"; y: 20; text: "open"; focusPolicy: Qt.StrongFocus }
        Button { id: first; objectName: "first"; y: 60; text: "first"; focusPolicy: Qt.StrongFocus }
        FocusScope {
            id: dialog
            objectName: "dialog"
            Keys.onEscapePressed: root.dialog = false
            KeyHolder { scope: dialog; active: root.dialog }
        }
        FocusScope {
            id: menu
            objectName: "menu"
            KeyHolder { scope: menu; active: root.menu }
        }
    }
)";

class KeyReturnTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(qml.load_source(kTakers)) << qml.errors().toStdString(); }
    void set(const char* taker, bool open) { qml.root()->setProperty(taker, open); }
    [[nodiscard]] std::string focused() const {
        const QQuickItem* item = qml.window()->activeFocusItem();
        return item != nullptr ? item->objectName().toStdString() : std::string("(none)");
    }
    [[nodiscard]] bool ringed(const char* name) const {
        return qml.find(name)->property("visualFocus").toBool();
    }
    [[nodiscard]] int landed() const { return qml.root()->property("landed").toInt(); }

    test_support::QmlFixture qml;
};

// Back to the opener, ringed as it was though not as reached by Tab; a taker ended under a newer one, or
// ended as a newer one takes the keys from it in the same turn, hands the opener on, and the keys come back
// there once the newer one ends.
TEST_F(KeyReturnTest, TheKeysGoBackToWhatHeldThemLookingAsItDid) {
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        SCOPED_TRACE(reason);
        qml.find("first")->forceActiveFocus();
        qml.find("opener")->forceActiveFocus(reason);
        set("dialog", true);
        EXPECT_EQ(focused(), "dialog");
        set("dialog", false);
        EXPECT_EQ(focused(), "dialog") << "given back only once the turn that ended the dialog is over";
        qml.settle();
        EXPECT_EQ(focused(), "opener");
        EXPECT_EQ(ringed("opener"), reason == Qt::TabFocusReason);
        // Ringed, yet not taken for a Tab that came in: a long list would move the keys to its first row.
        const int arrival = qml.root()->property("arrival").toInt();
        EXPECT_NE(arrival, Qt::TabFocusReason);
        EXPECT_NE(arrival, Qt::BacktabFocusReason);
    }

    qml.find("first")->forceActiveFocus();
    qml.find("opener")->forceActiveFocus(Qt::TabFocusReason);
    set("dialog", true);
    set("menu", true);
    set("dialog", false);
    qml.settle();
    EXPECT_EQ(focused(), "menu") << "the newer taker keeps the keys";
    set("menu", false);
    qml.settle();
    EXPECT_EQ(focused(), "opener");
    EXPECT_TRUE(ringed("opener"));

    qml.find("first")->forceActiveFocus();
    qml.find("opener")->forceActiveFocus(Qt::TabFocusReason);
    set("dialog", true);
    set("dialog", false);
    set("menu", true);  // a pick of the dialog opens the menu
    qml.settle();
    EXPECT_EQ(focused(), "menu");
    set("menu", false);
    qml.settle();
    EXPECT_EQ(focused(), "opener");
    EXPECT_TRUE(ringed("opener"));
    EXPECT_EQ(landed(), 0);
}

// Keys with nothing left to go back to land where the landing puts them: the opener hidden meanwhile, the
// window showing another place since, or the keys resting on the window's body when the dialog took them.
// Ringed when a key ended the dialog.
TEST_F(KeyReturnTest, KeysWithNothingToGoBackToLandWhereTheLandingPutsThem) {
    struct Case {
        const char* what;
        const char* holder;
        std::function<void()> meanwhile;
    };
    const Case cases[] = {
        {"the opener hidden", "opener", [&] { qml.find("opener")->setVisible(false); }},
        {"another place shown", "opener", [&] { KeyReturn::of(*qml.window()).moved(); }},
        {"the keys at rest", "rest", [] {}},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qml.find("opener")->setVisible(true);
        qml.find(c.holder)->forceActiveFocus(Qt::MouseFocusReason);
        set("dialog", true);
        c.meanwhile();
        QTest::keyClick(qml.window(), Qt::Key_Escape);
        qml.settle();
        EXPECT_EQ(landed(), ++expected);
        EXPECT_EQ(focused(), "first");
        EXPECT_TRUE(qml.root()->property("landedRinged").toBool()) << "Escape ended it: ringed";
    }
}

}  // namespace
}  // namespace ui_kit
