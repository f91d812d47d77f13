#include <gtest/gtest.h>

#include <QtQml/qqmlextensionplugin.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include "test_support/qml_fixture.h"
#include "ui_kit/dialogs/dialog_stack.h"

Q_IMPORT_QML_PLUGIN(Tavix_DialogsPlugin)

namespace ui_kit::dialogs {
namespace {

const QUrl kNoComponent;

// Deletions are deferred; this lets them happen.
void flush_deletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(DialogStackTest, ClosingAllKeepsTheDialogsMarkedToStayAndDeletesTheOthers) {
    QWindow window;
    auto& stack = DialogStack::of(window);
    QAbstractItemModelTester tester(&stack);
    EXPECT_EQ(&DialogStack::of(window), &stack);
    EXPECT_TRUE(stack.only_staying_open());

    QPointer<QObject> prompt = new QObject;
    QPointer<QObject> sheet = new QObject;
    QPointer<QObject> palette = new QObject;
    stack.open(prompt, kNoComponent, Mark::StaysOpen);
    EXPECT_TRUE(stack.only_staying_open());
    stack.open(sheet, kNoComponent);
    stack.open(palette, kNoComponent);
    EXPECT_FALSE(stack.only_staying_open());
    EXPECT_EQ(stack.count(), 3);

    stack.close_all();
    flush_deletes();
    EXPECT_EQ(stack.count(), 1);
    EXPECT_TRUE(stack.contains(prompt));
    EXPECT_TRUE(prompt);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(palette);
}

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
    EXPECT_FALSE(stack.close(below));
    EXPECT_TRUE(stack.contains(top));
    EXPECT_TRUE(stack.close_top());
    EXPECT_FALSE(stack.close_top());
    flush_deletes();
    EXPECT_FALSE(below);
    EXPECT_FALSE(top);
}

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
    auto& stack = DialogStack::of(*window);
    qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&stack)));
    auto* field = qml.find("field");
    field->forceActiveFocus();
    ASSERT_TRUE(field->hasActiveFocus());

    auto* view = new QObject;
    view->setObjectName("dialog-view");
    stack.open(view, kNoComponent);  // nothing drawn: the entry itself takes the focus
    qml.settle();
    EXPECT_TRUE(qml.find("host")->isVisible());
    EXPECT_FALSE(field->hasActiveFocus());

    QTest::keyClick(window, Qt::Key_Escape);
    qml.settle();
    EXPECT_EQ(stack.count(), 0);
    EXPECT_FALSE(qml.find("host")->isVisible());
    EXPECT_TRUE(field->hasActiveFocus());
}

}  // namespace
}  // namespace ui_kit::dialogs
