/*
 * Tests the dialog stack at two levels. The first tests use a bare window and check only the
 * entries, their order and the deletion of their views. The others load a small QML scene with a
 * DialogHost, hand it the window's stack and send real key presses and clicks, then look at where
 * the focus went. Scenes must get their stack through hand_stack_to_root before a dialog is
 * opened, as the host draws from the root's property.
 */
#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include "test_support/qml_fixture.h"
#include "test_support/temp_dir.h"
#include "ui_kit/dialogs/dialog_stack.h"

Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)

namespace ui_kit::dialogs {
namespace {

const QUrl kNoComponent;

// Deletions are deferred; this lets them happen.
void flush_deletes() {
    // The null receiver means objects of the whole thread. The tests on a bare window run no event
    // loop, so without this call views handed to deleteLater would still be alive when checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The loaded root's `stack` property gets its window's stack.
DialogStack& hand_stack_to_root(test_support::QmlFixture& qml) {
    auto& stack = DialogStack::of(*qml.window());
    // The scenes bind the host's stack to this property, so setting it after loading is enough to
    // reach the host.
    qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&stack)));
    return stack;
}

// The element id of what holds the window's keys; empty when nothing does.
std::string focused_name(QQuickWindow& window) {
    // A focused item without an objectName gives an empty string too.
    QQuickItem* item = window.activeFocusItem();
    return item != nullptr ? item->objectName().toStdString() : std::string();
}

// Opens one entry that stays and two that do not, then checks both the rows left and the lifetime
// of the views.
TEST(DialogStackTest, ClosingAllKeepsTheDialogsMarkedToStayAndDeletesTheOthers) {
    QWindow window;
    auto& stack = DialogStack::of(window);
    // Watches the model through the whole test and reports rows inserted or removed without
    // matching signals.
    QAbstractItemModelTester tester(&stack);
    EXPECT_EQ(&DialogStack::of(window), &stack);
    EXPECT_TRUE(stack.only_staying_open());

    // QPointers turn null when their object is destroyed, so the test can ask about a deleted view
    // without touching freed memory.
    QPointer<QObject> prompt = new QObject;
    QPointer<QObject> sheet = new QObject;
    QPointer<QObject> palette = new QObject;
    stack.open(prompt, kNoComponent, Mark::StaysOpen);
    EXPECT_TRUE(stack.only_staying_open());
    stack.open(sheet, kNoComponent);
    stack.open(palette, kNoComponent);
    EXPECT_FALSE(stack.only_staying_open());
    EXPECT_EQ(stack.count(), 3);

    // Rows 2 and 1 go, in that order, and row 0 with the prompt stays, which leaves a count of 1.
    stack.close_all();
    flush_deletes();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(stack.contains(prompt));
    EXPECT_TRUE(prompt);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(palette);
}

// Covers closing out of order, closing twice and closing on an empty stack.
TEST(DialogStackTest, CloseTopAndCloseByViewTakeTheRightEntry) {
    QWindow window;
    auto& stack = DialogStack::of(window);
    QPointer<QObject> below = new QObject;
    QPointer<QObject> top = new QObject;
    stack.open(below, kNoComponent);
    stack.open(top, kNoComponent);
    stack.open(top, kNoComponent);  // already open: nothing changes
    EXPECT_EQ(stack.count(), 2);

    EXPECT_TRUE(stack.close(below));
    // The view still exists here, as its deletion is only posted; the call fails because the entry
    // is gone, not because the pointer is null.
    EXPECT_FALSE(stack.close(below));
    EXPECT_TRUE(stack.contains(top));
    EXPECT_TRUE(stack.close_top());
    EXPECT_FALSE(stack.close_top());
    flush_deletes();
    EXPECT_FALSE(below);
    EXPECT_FALSE(top);
}

// Follows the focus from a text field to the dialog and back, with Escape as the only input.
TEST(DialogStackTest, TheHostDrawsTheTopDialogAndEscapeGivesTheFocusBack) {
    test_support::QmlFixture qml;
    ASSERT_TRUE(qml.load_source(R"(
        import QtQuick
        import Tavix.Dialogs
        Item {
            property var stack: null
            TextInput { objectName: "field"; width: 100; height: 20; focus: true }
            DialogHost { objectName: "host"; stack: parent.stack }
        })"))
        << qml.errors().toStdString();
    auto* window = qml.window();
    auto& stack = hand_stack_to_root(qml);
    auto* field = qml.find("field");
    // Gives the focus a known place to return to; the assertion after it keeps the final check
    // from passing or failing for the wrong reason.
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());

    auto* view = new QObject;
    view->setObjectName("dialog-view");
    stack.open(view, kNoComponent);  // nothing drawn: the entry itself takes the focus
    qml.settle();
    EXPECT_TRUE(qml.find("host")->isVisible());
    EXPECT_FALSE(field->hasActiveFocus());

    // The entry was opened without a cancel action, so Escape closes it.
    QTest::keyClick(window, Qt::Key_Escape);
    qml.settle();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_FALSE(qml.find("host")->isVisible());
    EXPECT_TRUE(field->hasActiveFocus());
}

// A button the keys had reached gets them back with its ring when the dialog closes; one a click reached,
// without.
TEST(DialogStackTest, ClosingGivesTheButtonTheKeysBackRingedOnlyIfTheKeysHadBroughtThem) {
    // The same scene runs once for each reason, with a fresh window each time.
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::MouseFocusReason}) {
        SCOPED_TRACE(reason);
        test_support::QmlFixture qml;
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import QtQuick.Controls.Basic
            import Tavix.Dialogs
            Item {
                property var stack: null
                Button { objectName: "opener"; text: "open"; focusPolicy: Qt.StrongFocus }
                DialogHost { objectName: "host"; stack: parent.stack }
            })"))
            << qml.errors().toStdString();
        auto& stack = hand_stack_to_root(qml);
        auto* opener = qml.find("opener");
        opener->forceActiveFocus(reason);
        // Qt Quick Controls sets visualFocus for focus that came by Tab but not by mouse. Checking
        // it before the dialog opens shows that the difference exists to be restored.
        ASSERT_EQ(opener->property("visualFocus").toBool(), reason == Qt::TabFocusReason);

        auto* view = new QObject;
        stack.open(view, kNoComponent);
        qml.settle();
        // Without this the last checks would also pass if the focus had never left the button.
        ASSERT_FALSE(opener->hasActiveFocus());
        QTest::keyClick(qml.window(), Qt::Key_Escape);
        qml.settle();
        EXPECT_TRUE(opener->hasActiveFocus());
        EXPECT_EQ(opener->property("visualFocus").toBool(), reason == Qt::TabFocusReason);
    }
}

// Checks that an entry's actions replace the default closing, and that an action may close its own
// entry.
TEST(DialogStackTest, AnEntryWithActionsIsCancelledAndConfirmedInsteadOfClosed) {
    test_support::QmlFixture qml;
    ASSERT_TRUE(qml.load_source(R"(
        import QtQuick
        import Tavix.Dialogs
        Item {
            property var stack: null
            DialogHost { objectName: "host"; stack: parent.stack }
        })"))
        << qml.errors().toStdString();
    auto* window = qml.window();
    auto& stack = hand_stack_to_root(qml);

    auto* plain = new QObject;
    stack.open(plain, kNoComponent);
    EXPECT_FALSE(stack.confirm_top()) << "no confirm action: enter goes on";
    int cancels = 0;
    int confirms = 0;
    auto* sheet = new QObject;
    // The actions only count, so nothing in them closes the sheet.
    stack.open(sheet, kNoComponent, Mark::None, {[&] { ++cancels; }, [&] { ++confirms; }});
    qml.settle();

    // Escape and the click on the dimming make two cancels, Return and Enter two confirms. The
    // sheet and the plain entry below it are both still open afterwards.
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Return);
    QTest::keyClick(window, Qt::Key_Enter);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(5, 5));  // the dimming
    qml.settle();
    EXPECT_EQ(cancels, 2);
    EXPECT_EQ(confirms, 2);
    EXPECT_EQ(stack.count(), 2) << "the entry decides when it closes";

    // An action that closes its own entry leaves the one below alone.
    stack.close(sheet);
    auto* closing = new QObject;
    // Closing from inside the action destroys the entry that stores it, which works because
    // cancel_top runs a copy. Only one entry may go: if cancel_top closed the top as well, the
    // plain one would be lost.
    stack.open(closing, kNoComponent, Mark::None, {[&] { stack.close(closing); }, {}});
    stack.cancel_top();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(stack.contains(plain));
    stack.cancel_top();
    EXPECT_EQ(stack.count(), 0) << "without a cancel action the entry closes";
}

// A dialog's drawing of two buttons, the first holding the focus, written into `folder`; its file.
std::filesystem::path write_two_buttons(const test_support::TempDir& folder) {
    const auto file = folder.path() / "TwoButtons.qml";
    test_support::write_text(file, R"(
        import QtQuick
        import QtQuick.Controls.Basic
        Row {
            property QtObject view
            Button { objectName: "first"; text: "First"; focus: true }
            Button { objectName: "second"; text: "Second" }
        })");
    return file;
}

// The top dialog holds the keys: Tab and Shift+Tab go round its two buttons only, a key pressed while the
// focus was put behind it brings the focus back in, and Escape still closes it.
TEST(DialogStackTest, TheTopDialogKeepsTabAndTheKeysInside) {
    // Declared before the fixture and so destroyed after it, which keeps the folder object alive
    // for as long as the scene that loads from it.
    test_support::TempDir folder;
    const auto file = write_two_buttons(folder);
    test_support::QmlFixture qml;
    ASSERT_TRUE(qml.load_source(R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Tavix.Dialogs
        Item {
            property var stack: null
            property int behind: 0
            Column {
                Button { objectName: "behind-1"; text: "Behind"; onClicked: parent.parent.behind++ }
                Button { objectName: "behind-2"; text: "Behind too"; onClicked: parent.parent.behind++ }
            }
            DialogHost { objectName: "host"; stack: parent.stack }
        })"))
        << qml.errors().toStdString();
    auto* window = qml.window();
    auto& stack = hand_stack_to_root(qml);
    // Starts the focus behind the dialog, so opening has to move it.
    qml.find("behind-1")->forceActiveFocus(Qt::TabFocusReason);
    stack.open(new QObject, QUrl::fromLocalFile(QString::fromStdString(file.string())));
    qml.settle();
    const auto focused = [&] { return focused_name(*window); };
    ASSERT_EQ(focused(), "first");

    // Four Tabs from the first button make two full rounds. A walk that left the dialog would show
    // one of the buttons behind it in the list.
    std::vector<std::string> walked;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        walked.push_back(focused());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"second", "first", "second", "first"}));
    // From the first button, going backward wraps round to the second.
    QTest::keyClick(window, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "second");

    // Moves the focus out behind the trap's back. Space would click the button that has it and
    // raise the counter, so a count of 0 shows that the focus was brought in before the key was
    // delivered.
    qml.find("behind-2")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Space);
    qml.settle();
    EXPECT_EQ(qml.root()->property("behind").toInt(), 0) << "the window behind got a key";

    QTest::keyClick(window, Qt::Key_Escape);
    qml.settle();
    EXPECT_EQ(stack.count(), 0);
}

// A dialog opened over a panel that holds the keys itself (a trap of its own) takes them from it while it
// shows: Tab and the other keys stay in the dialog, and once it closes the panel holds them again.
TEST(DialogStackTest, ADialogOverAPanelThatHoldsTheKeysTakesThemUntilItCloses) {
    // Two traps share one window here. The panel's is active from the start, as that is the
    // default, and has to yield to the one made active later.
    test_support::TempDir folder;
    const auto file = write_two_buttons(folder);
    test_support::QmlFixture qml;
    ASSERT_TRUE(qml.load_source(R"(
        import QtQuick
        import QtQuick.Controls.Basic
        import Tavix.Dialogs
        Item {
            property var stack: null
            Column {
                id: panel
                Button { objectName: "panel-1"; text: "One" }
                Button { objectName: "panel-2"; text: "Two" }
                FocusTrap { scope: panel }
            }
            DialogHost { stack: parent.stack }
        })"))
        << qml.errors().toStdString();
    auto* window = qml.window();
    auto& stack = hand_stack_to_root(qml);
    qml.find("panel-1")->forceActiveFocus(Qt::TabFocusReason);
    stack.open(new QObject, QUrl::fromLocalFile(QString::fromStdString(file.string())));
    qml.settle();
    const auto focused = [&] { return focused_name(*window); };
    ASSERT_EQ(focused(), "first");
    // A letter moves no focus by itself, but the trap that holds the window pulls the focus into
    // its scope on any key press. Staying on the first button shows that the panel's trap is not
    // holding.
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_EQ(focused(), "first") << "the panel took the keys back from the dialog";
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_EQ(focused(), "second");

    stack.close_top();
    qml.settle();
    // The walk starts at panel-2 because the focus was given back to panel-1. Had it been left
    // outside the panel, the trap would have entered at the scope and the first Tab would have
    // stopped at panel-1.
    std::vector<std::string> walked;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(window, Qt::Key_Tab);
        walked.push_back(focused());
    }
    EXPECT_EQ(walked, (std::vector<std::string>{"panel-2", "panel-1", "panel-2"}));
}

}  // namespace
}  // namespace ui_kit::dialogs
