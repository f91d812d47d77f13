/*
 * Sets up a themed window with a dialog host and a Transmit whose backend and clock a test
 * controls. set_up must run first: it installs the globals the QML draws with, loads the host,
 * then joins the backend to Transmit by a channel. After that open, act, click and key each change
 * something and settle, so a test can check the result on the next line.
 */
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/QTest>

#include "feature_room/transmit.h"
#include "feature_room/transmit_sheet.h"
#include "feature_room/ui/preview_image_provider.h"
#include "framework/globals.h"
#include "framework/main_thread.h"
#include "framework/timers.h"
#include "test_support/fake_time.h"
#include "test_support/qml_fixture.h"
#include "ui_kit/asset_image_provider.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/dialogs/dialog_stack.h"
#include "ui_kit/i18n/translations.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace feature_room::ui::testing {

// Repeater and Loader items are no QObject children of the root: search the item tree.
inline QQuickItem* find_item(QQuickItem* from, const QString& name) {
    if (from == nullptr) return nullptr;
    if (from->objectName() == name) return from;
    // Depth first, so with a name used twice the first in child order wins.
    for (auto* child : from->childItems()) {
        if (auto* found = find_item(child, name)) return found;
    }
    return nullptr;
}

class StillAppearance final : public ui_kit::SystemAppearance {
public:
    [[nodiscard]] bool is_dark() const override { return false; }
};

// A window with the dialog host and a Transmit over the demo backend on fake time; the sheet opens
// in that window as in the program.
class SheetTest : public ::testing::Test {
public:
    // Public, as some tests make the fixture by hand: they call set_up with their own width,
    // language and theme, and must call TearDown themselves.
    void SetUp() override { set_up(1400, ui_kit::i18n::Language::EnUs, false); }
    void TearDown() override {
        // Transmit goes first, and the work still queued runs while the tokens and theme exist.
        transmit.reset();
        framework::run_until_idle();
        // The closed sheet's items go now, while their engine still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        framework::clear_global<ui_kit::tokens::Tokens>();
        framework::clear_global<ui_kit::KitTheme>();
    }

    void set_up(int width, ui_kit::i18n::Language language, bool dark, int height = 900) {
        ui_kit::i18n::install(language);
        ui_kit::KitTheme::init(std::make_unique<StillAppearance>());
        ASSERT_TRUE(ui_kit::theme::install(ui_kit::read_embedded_design_tokens()));
        // The explicit choice decides the theme here, since StillAppearance answers light even for
        // a dark case.
        ui_kit::theme::set_appearance(dark ? ui_kit::tokens::Appearance::Dark
                                           : ui_kit::tokens::Appearance::Light);
        ui_kit::install_asset_images(qml.engine());
        install_preview_images(qml.engine());
        ASSERT_TRUE(qml.load_source(R"(
            import QtQuick
            import Tavix.Dialogs
            Rectangle {
                property var stack: null
                color: "#202020"
                DialogHost { stack: parent.stack }
            })",
                                    {}, QSize(width, height)))
            << qml.errors().toStdString();
        // The stack belongs to the window, so it is handed over after the load; the host's binding
        // to parent.stack then picks it up in place of null.
        qml.root()->setProperty("stack", QVariant::fromValue(static_cast<QObject*>(&dialogs())));
        auto [s, receiver] = framework::UnboundedChannel<BackendEvent>::create();
        // A second sender on the backend's channel lets a test send its own events, such as a list
        // of sources, to Transmit.
        sender = s;
        // Both time services are the same fake time, so a countdown moves only when a test
        // advances it: 3 s takes a confirmed pick live.
        transmit = std::make_unique<Transmit>(std::make_unique<DemoBackend>(s, false), std::move(receiver),
                                              TransmitServices{&time, &time, nullptr}, nullptr);
    }

    ui_kit::dialogs::DialogStack& dialogs() { return ui_kit::dialogs::DialogStack::of(*qml.window()); }
    void act(const std::function<void(Transmit&)>& fn) {
        framework::update([&] { fn(*transmit); });
        settle();
    }
    void settle() {
        // Two rounds, because drawing the QML can queue framework work whose outcome the QML must
        // then show.
        ASSERT_TRUE(framework::run_until_idle());
        qml.settle();
        ASSERT_TRUE(framework::run_until_idle());
        qml.settle();
    }
    void open() {
        act([&](Transmit& t) { t.open_sheet(qml.window()); });
    }
    // Searches from the window's content item, not the loaded root, so items drawn outside that
    // root are found too.
    QQuickItem* item(const QString& name) { return find_item(qml.window()->contentItem(), name); }
    void click(const QString& name) {
        auto* target = item(name);
        // A missing item fails the test but returns only from click, not from the test body.
        ASSERT_NE(target, nullptr) << name.toStdString();
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(qml.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        settle();
    }
    void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Sent to the window, the key reaches whatever has the focus: a digit picks a source on
        // the sheet but is text in the search field.
        QTest::keyClick(qml.window(), static_cast<Qt::Key>(k), modifiers);
        settle();
    }
    QString text_of(const QString& name) {
        auto* target = item(name);
        return target == nullptr ? QStringLiteral("<none>") : target->property("text").toString();
    }

    // Members are destroyed in reverse order: transmit, declared last, goes before the time it
    // points to and the window.
    test_support::QmlFixture qml;
    test_support::FakeTime time;
    framework::Sender<BackendEvent> sender;
    std::unique_ptr<Transmit> transmit;
};

}  // namespace feature_room::ui::testing
