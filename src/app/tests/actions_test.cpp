/*
 * Checks how an action name finds its callback, first on Actions alone and then through a real key
 * press in the real main window. The first test hands dispatch a list of context names and records
 * which callback ran. The second loads the window from QML, puts a focused text field in it and
 * sends Ctrl+K. It relies on process-wide state, namely the translations, the theme globals and an
 * event filter on the application, so it sets these up before the key press and takes the filter
 * and the theme globals away at its end.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include <QtQml/qqmlextensionplugin.h>

#include "app/actions.h"
#include "app/run_app.h"
#include "app/shell/shell_qml_plugins.h"
#include "framework/globals.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

// Refers to the plugin by symbol, so a static link keeps it and the QML engine can find its
// module.
Q_IMPORT_QML_PLUGIN(Tavix_AppPlugin)
Q_IMPORT_QML_PLUGIN(Tavix_I18nPlugin)

namespace app {
namespace {

TEST(ActionsTest, AnActionBubblesFromTheFocusToTheFirstListenerThenTheApplicationHandler) {
    Actions actions;
    std::vector<std::string> got;
    actions.add_listener("shell", "tavix::OpenPalette", [&] { got.push_back("shell palette"); });
    actions.add_listener("navigation", "tavix::CloseNavigation", [&] { got.push_back("navigation close"); });
    actions.set_handler("tavix::Quit", [&] { got.push_back("quit"); });

    // Neither of the two inner names listens for this action, so it climbs to "shell", the third
    // name in the path.
    EXPECT_TRUE(actions.dispatch("tavix::OpenPalette", {"navigation-column", "navigation", "shell"}));
    EXPECT_TRUE(actions.dispatch("tavix::CloseNavigation", {"navigation", "shell"}));
    // The listener belongs to the name "navigation", so a path without that name misses it, and
    // with no handler set for the action dispatch returns false.
    EXPECT_FALSE(actions.dispatch("tavix::CloseNavigation", {"shell"}))
        << "outside the overlay nothing hears it";
    // No name in this path listens for Quit, so the application handler takes it; Hide below has
    // neither listener nor handler.
    EXPECT_TRUE(actions.dispatch("tavix::Quit", {"composer", "shell"}));
    EXPECT_FALSE(actions.dispatch("tavix::Hide", {"shell"}));
    // Three entries for five dispatches: the two that returned false ran nothing.
    EXPECT_EQ(got, (std::vector<std::string>{"shell palette", "navigation close", "quit"}));
}

// Answers light every time, so the theme under test does not depend on the desktop running it.
class StillAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// The real window's key bindings with a text field focused inside the Shell's element. On X11 a
// text field takes Ctrl+K for itself (delete to the end of the line); the offscreen platform's key
// scheme binds nothing to it, so the field here claims the key and deletes the way X11's do.
TEST(ActionsTest, CtrlKOpensThePaletteWhileATextFieldHasTheFocus) {
    ui_kit::i18n::install(core_i18n::Language::EnUs);
    ui_kit::KitTheme::init(std::make_unique<StillAppearance>());
    ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine, app::main_window_qml());
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    QQmlComponent field_component(&engine);
    field_component.setData(R"(
        import QtQuick
        import Tavix.Kit
        Item { objectName: "shell"; anchors.fill: parent
               KitTextField {
                   objectName: "composer"; width: 200; focus: true; text: "keep this"
                   function isCtrlK(event) { return event.key === Qt.Key_K && event.modifiers === Qt.ControlModifier }
                   Keys.onShortcutOverride: (event) => { event.accepted = isCtrlK(event) }
                   Keys.onPressed: (event) => {
                       if (!isCtrlK(event)) return
                       remove(cursorPosition, length)
                       event.accepted = true
                   } } })",
                            QUrl());
    std::unique_ptr<QQuickItem> shell(qobject_cast<QQuickItem*>(field_component.create()));
    ASSERT_NE(shell, nullptr) << field_component.errorString().toStdString();
    // This sets the visual parent only: the unique_ptr still owns the item and, being declared
    // after the window, destroys it first.
    shell->setParentItem(window->contentItem());

    Actions actions;
    int opened = 0;
    actions.add_listener("shell", "tavix::OpenPalette", [&] { ++opened; });
    BindingsOverTextFields over_fields;
    // A filter on the application sees events before the objects they are sent to, which lets it
    // act before the field accepts the ShortcutOverride and keeps the key from the window's
    // shortcut.
    qApp->installEventFilter(&over_fields);
    window->setProperty("actions", QVariant::fromValue(static_cast<QObject*>(&actions)));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* composer = shell->findChild<QQuickItem*>("composer");
    composer->forceActiveFocus();
    ASSERT_TRUE(composer->hasActiveFocus());
    // From position 0 the field's own handler would delete all nine characters; with the cursor at
    // the end it would delete nothing, and the text check below would pass even if the field had
    // received the key.
    composer->setProperty("cursorPosition", 0);
    QTest::keyClick(window.get(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(opened, 1) << "the palette opens";
    EXPECT_EQ(composer->property("text").toString().toStdString(), "keep this")
        << "the field never saw the key";
    qApp->removeEventFilter(&over_fields);
    framework::clear_global<ui_kit::tokens::Tokens>();
    framework::clear_global<ui_kit::KitTheme>();
}

}  // namespace
}  // namespace app
