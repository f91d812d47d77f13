/*
 * Mouse button events on the tray icon are handled here before the icon gets them, and a true
 * return keeps an event from it. A right press opens the menu, at once or after the next focus
 * change, while a left release is only reported through the callback. Both ways of opening end in
 * the same placement step, which uses the pointer position of the press.
 */
#include "platform/tray/icon_buttons.h"

#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "platform/tray/menu_place.h"

namespace platform::tray {

IconButtons::IconButtons(QMenu* menu, std::function<bool(const QObject*)> is_icon,
                         std::function<void(IconClick)> on_icon, QObject* parent)
    : QObject(parent), menu_(menu), is_icon_(std::move(is_icon)), on_icon_(std::move(on_icon)) {}

bool IconButtons::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    // Tested first, so the cast to QMouseEvent below is valid and the icon test runs for button
    // events alone.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return false;
    if (!is_icon_(watched)) return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::RightButton && type != QEvent::MouseButtonRelease) {
        // Read now because the event no longer exists when a queued opening runs.
        const QPoint at = mouse->globalPosition().toPoint();
        const QWindow* focus = QGuiApplication::focusWindow();
        if (focus != nullptr && !focus->isVisible()) {
            // Queued: the deactivation closes menus after the focus has changed.
            QObject::connect(
                qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, at] { open_menu(at); },
                static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        } else {
            open_menu(at);
        }
        // Reported at once, even when the menu itself still waits for the focus change.
        on_icon_(IconClick::Right);
        return true;
    }
    // Right releases and the middle button go on to the icon untouched.
    if (mouse->button() != Qt::LeftButton) return false;
    if (type == QEvent::MouseButtonRelease) on_icon_(IconClick::LeftRelease);
    // A left double click arrives as press, release, double click, release: the press is
    // swallowed, both releases are reported, and only the double click reaches the icon.
    return type != QEvent::MouseButtonDblClick;
}

void IconButtons::open_menu(QPoint pointer) {
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    // Without any screen the area is the pointer's own pixel, so a menu fits on neither side and
    // opens at the pointer.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(pointer, QSize(1, 1));
    menu_->popup(menu_place(pointer, menu_->sizeHint(), area));
}

}  // namespace platform::tray
