// The main window's key bindings over a popup that closes on Escape (the crash prompt), and while another
// window of the program (the tray's menu) holds the keys.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QtTest/QTest>
#include <array>
#include <memory>

#include <QtQml/qqmlextensionplugin.h>

#include "app/actions.h"
#include "app/run_app.h"
#include "feature_crash_reports/crash_prompt.h"
#include "framework/globals.h"
#include "test_support/item_search.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

Q_IMPORT_QML_PLUGIN(Tavix_CrashReportsPlugin)

namespace app {
namespace {

class LightAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// The real window with its actions and dialog stack, as the program sets them, and no Shell; Ctrl+Q counted.
class WindowBindingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_kit::i18n::install(core_i18n::Language::EnUs);
        ui_kit::KitTheme::init(std::make_unique<LightAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A popup made first, as the program's pages make them: from then on Qt Quick matches a window
        // shortcut by the controls' rule, under which a popup that closes on Escape holds the window's
        // shortcuts back. Made after the window, the bindings would keep Qt Quick's plain rule.
        QQmlComponent popup(&engine);
        popup.setData("import QtQuick.Templates as T\nT.Popup {}", QUrl());
        const std::unique_ptr<QObject> made(popup.create());
        ASSERT_TRUE(made) << popup.errorString().toStdString();

        QQmlComponent component(&engine, app::main_window_qml());
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_TRUE(window) << component.errorString().toStdString();
        actions.set_handler("tavix::Quit", [this] { ++quits; });
        window->setProperty("actions", QVariant::fromValue(static_cast<QObject*>(&actions)));
        window->setProperty(
            "dialogs",
            QVariant::fromValue(static_cast<QObject*>(&ui_kit::dialogs::DialogStack::of(*window))));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override {
        if (window) ui_kit::dialogs::DialogStack::of(*window).close_all();
        window.reset();
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }
    void press_ctrl_q(QWindow& on) { QTest::keyClick(&on, Qt::Key_Q, Qt::ControlModifier); }

    QQmlEngine engine;
    Actions actions;
    std::unique_ptr<QQuickWindow> window;
    int quits = 0;
};

TEST_F(WindowBindingsTest, CtrlQQuitsOverTheCrashPrompt) {
    platform::crash::StoredReport stored;
    stored.report.message = "a crash of an earlier session";
    feature_crash_reports::CrashPrompt::open(*window, std::array{stored});
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto* body = test_support::find_item(window->contentItem(), QStringLiteral("crash-body"));
        return body != nullptr && body->isVisible();
    })) << "the prompt did not open";
    press_ctrl_q(*window);
    EXPECT_EQ(quits, 1) << "the prompt held Ctrl+Q back";
}

// Another window of the program holds the keys: the bindings are the main window's, and come back with
// its keys.
TEST_F(WindowBindingsTest, CtrlQInAnotherWindowOfTheProgramIsNotTheMainWindows) {
    QWindow menu;
    menu.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));
    ASSERT_FALSE(window->isActive());
    press_ctrl_q(menu);
    EXPECT_EQ(quits, 0) << "Ctrl+Q in another window quit";
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    press_ctrl_q(*window);
    EXPECT_EQ(quits, 1);
}

}  // namespace
}  // namespace app
