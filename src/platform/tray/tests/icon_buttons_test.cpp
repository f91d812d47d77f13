#include "platform/tray/icon_buttons.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <vector>

#include "platform/tray/menu_place.h"

namespace platform::tray {
namespace {

// Stands in for Qt's icon in an XEmbed tray: a right press that reaches it opens the menu at the pointer,
// where Qt moves a menu that would leave the screen.
class FakeIcon final : public QObject {
public:
    explicit FakeIcon(QMenu& menu) : menu_(menu) {}
    bool event(QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress) return QObject::event(event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) menu_.popup(mouse->globalPosition().toPoint());
        return true;
    }

private:
    QMenu& menu_;
};

class IconButtonsTest : public ::testing::Test {
protected:
    void SetUp() override {
        menu.addAction(QStringLiteral("Mostrar Tavix"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Sair"));
        qApp->installEventFilter(&buttons);
    }
    void TearDown() override {
        qApp->removeEventFilter(&buttons);
        menu.hide();
    }
    // A right press on the icon at `at` on the screen, as the tray delivers it.
    void press(QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
        QMouseEvent event(type, QPointF(8, 8), QPointF(at), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&icon, &event);
    }
    [[nodiscard]] bool menu_opens() {
        return QTest::qWaitFor([&] { return menu.isVisible(); }, 10000);
    }

    QMenu menu;
    FakeIcon icon{menu};
    std::vector<IconClick> clicks;
    IconButtons buttons{&menu, [this](const QObject* watched) { return watched == &icon; },
                        [this](IconClick click) { clicks.push_back(click); }, nullptr};
};

TEST(MenuPlaceTest, TheMenuOpensBesideThePointerAndOnTheScreen) {
    const QRect screen(0, 0, 1440, 900);
    const QSize menu(131, 46);
    struct Case {
        const char* where;
        QPoint pointer;
        QPoint place;
    };
    const Case cases[] = {
        {"the middle: right of and below", {700, 450}, {701, 451}},
        {"a tray at the top right: left of and below", {1425, 9}, {1294, 10}},
        {"a tray at the bottom right: left of and above", {1430, 890}, {1299, 844}},
        {"a tray at the bottom left: right of and above", {10, 890}, {11, 844}},
        {"the last pixel that leaves room on the right", {1308, 9}, {1309, 10}},
        {"the first that does not", {1309, 9}, {1178, 10}},
    };
    for (const auto& c : cases) {
        const QPoint place = menu_place(c.pointer, menu, screen);
        EXPECT_EQ(place, c.place) << c.where;
        const QRect drawn(place, menu);
        EXPECT_FALSE(drawn.contains(c.pointer)) << c.where;
        EXPECT_TRUE(screen.contains(drawn)) << c.where;
    }
    // Taller than the room on either side: held on the screen, its foot at the screen's.
    EXPECT_EQ(menu_place({700, 450}, {131, 600}, screen), QPoint(701, 300));
}

// A right press, and one Qt takes as the second of a double click, at the screen's top right corner where a
// tray sits, and in its middle: the menu opens there, the pointer outside it.
TEST_F(IconButtonsTest, ARightPressOpensTheMenuBesideThePointer) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint at : {QPoint(screen.right() - 15, screen.top() + 9), screen.center()}) {
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
            press(at, type);
            ASSERT_TRUE(menu_opens());
            EXPECT_FALSE(menu.geometry().contains(at))
                << "the menu at " << menu.geometry().x() << "," << menu.geometry().y()
                << " lies under the pointer at " << at.x() << "," << at.y();
            EXPECT_TRUE(screen.contains(menu.geometry()));
            menu.hide();
        }
    }
    EXPECT_EQ(clicks, std::vector<IconClick>(4, IconClick::Right));
}

// Closed to the tray a moment ago, the window still holds Qt's focus when the press comes; Qt then takes in
// that the application lost it, and that deactivation closes every open menu. The menu opens after it.
TEST_F(IconButtonsTest, ARightPressWhileAWindowJustHiddenHoldsTheFocusOpensAMenuThatOutlivesTheDeactivation) {
    QWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == &window; }, 10000));
    window.hide();
    ASSERT_EQ(QGuiApplication::focusWindow(), &window) << "the hidden window let Qt's focus go at once";

    press(QGuiApplication::primaryScreen()->availableGeometry().center());
    // Qt's deactivation, as it comes once the focus is taken to have left the application.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    emit qGuiApp->focusWindowChanged(nullptr);

    EXPECT_TRUE(menu_opens()) << "the deactivation closed the menu the press opened";
    EXPECT_EQ(clicks, std::vector<IconClick>{IconClick::Right});
}

}  // namespace
}  // namespace platform::tray
