#include "ui_kit/enter_clicks.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>
#include <utility>

namespace ui_kit {

void EnterClicks::install() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<EnterClicks*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
        return;
    app->installEventFilter(new EnterClicks(app));
}

bool EnterClicks::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    if (auto* item = qobject_cast<QQuickItem*>(receiver)) {
        // A fresh press began on the first item it reached: what held the keys once anything that moves
        // them at a key (a dialog's trap) had done so.
        if (event->type() == QEvent::KeyPress && landing_ != nullptr)
            *std::exchange(landing_, nullptr) = item;
        return false;
    }
    auto* window = qobject_cast<QQuickWindow*>(receiver);
    if (window == nullptr || forwarding_) return false;
    // A press reaches its items before its window sees the next key.
    landing_ = nullptr;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Space clicks with any modifier; Enter with one belongs to the window's shortcuts.
    if (enter ? (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier : key->key() != Qt::Key_Space)
        return false;
    QQuickItem* focused = window->activeFocusItem();
    // The templates' base class of every button; its header is private, its name is not.
    const bool button = focused != nullptr && focused->inherits("QQuickAbstractButton");
    Held& held = enter ? enter_ : space_;
    const bool press = event->type() == QEvent::KeyPress;
    // The display repeats a held key as a release and a press of its key at one instant; Qt marks the
    // pair as a repeat only when the press is already queued behind the release. Made-up keys name no key.
    const bool repeat = key->isAutoRepeat() ||
                        (press && key->nativeScanCode() != 0 && key->nativeScanCode() == held.released_key &&
                         key->timestamp() == held.released_at);
    if (!press) {
        held.released_key = key->nativeScanCode();
        held.released_at = key->timestamp();
    }
    if (repeat && !key->isAutoRepeat()) {
        // Sent on marked, so that every Keys handler knows the held key's repeat for one.
        QKeyEvent marked(key->type(), key->key(), key->modifiers(), key->nativeScanCode(),
                         key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true, key->count(),
                         key->device());
        marked.setTimestamp(key->timestamp());
        if (!eventFilter(window, &marked)) {
            forwarding_ = true;
            QCoreApplication::sendEvent(window, &marked);
            forwarding_ = false;
        }
        event->setAccepted(marked.isAccepted());
        return true;
    }
    const bool fresh = press && !repeat;
    if (fresh) {
        held.began = nullptr;
        held.spent = false;
        landing_ = &held.began;
    } else if (button && (held.spent || focused != held.began)) {
        // A repeat or the release of a key pressed while something else held the keys, or refused.
        return true;
    }
    if (!button || (!enter && !fresh)) return false;
    // A fresh press is sent on here, Space as itself, so that the button's answer is seen.
    const std::unique_ptr<QKeyEvent> sent(enter ? new QKeyEvent(key->type(), Qt::Key_Space, Qt::NoModifier,
                                                                QStringLiteral(" "), key->isAutoRepeat())
                                                : key->clone());
    forwarding_ = true;
    QCoreApplication::sendEvent(window, sent.get());
    forwarding_ = false;
    // Where it landed, for a trap may move the keys on at a key: a button there that is not down refused it.
    const QQuickItem* landed = held.began;
    if (fresh && landed != nullptr && landed->inherits("QQuickAbstractButton") &&
        !landed->property("pressed").toBool()) {
        held.spent = true;
    }
    return true;
}

}  // namespace ui_kit
