#include "ui_kit/enter_clicks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace ui_kit {

void EnterClicks::install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<EnterClicks*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    app->installEventFilter(new EnterClicks(app));
}

bool EnterClicks::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    auto* window = qobject_cast<QQuickWindow*>(receiver);
    QQuickItem* focused = window != nullptr ? window->activeFocusItem() : nullptr;
    // The templates' base class of every button; its header is private, its name is not.
    if (focused == nullptr || !focused->inherits("QQuickAbstractButton")) return false;
    QKeyEvent space(key->type(), Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), key->isAutoRepeat());
    QCoreApplication::sendEvent(window, &space);
    return true;
}

}  // namespace ui_kit
