#include "ui_kit/dialogs/focus_trap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace ui_kit::dialogs {

FocusTrap::FocusTrap(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

void FocusTrap::set_scope(QQuickItem* scope) {
    if (scope_ == scope) return;
    scope_ = scope;
    emit scopeChanged();
}

void FocusTrap::set_active(bool active) {
    if (active_ == active) return;
    active_ = active;
    emit activeChanged();
}

bool FocusTrap::inside(const QQuickItem* item) const {
    return item != nullptr && (item == scope_ || scope_->isAncestorOf(item));
}

namespace {

// Menus and other popups are drawn in the window's overlay, outside any dialog: one a dialog opened
// keeps the keys it took.
bool in_popup(const QQuickItem* item) {
    for (; item != nullptr; item = item->parentItem()) {
        if (item->inherits("QQuickOverlay")) return true;
    }
    return false;
}

}  // namespace

QQuickItem* FocusTrap::next_stop(QQuickItem* from, bool forward) const {
    // The chain runs through the whole window and comes back round: a bounded walk finds the scope's
    // next stop or shows that it has none.
    QQuickItem* item = from;
    for (int step = 0; step < 100000; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (item == nullptr) return nullptr;
        if (inside(item) && item != scope_ && item->isVisible() && item->isEnabled()) return item;
        if (item == from) return nullptr;
    }
    return nullptr;
}

bool FocusTrap::eventFilter(QObject* receiver, QEvent* event) {
    if (!active_ || scope_ == nullptr || event->type() != QEvent::KeyPress || receiver != scope_->window() ||
        !scope_->isVisible()) {
        return false;
    }
    auto* window = scope_->window();
    QQuickItem* focused = window->activeFocusItem();
    if (in_popup(focused)) return false;
    if (!inside(focused)) scope_->forceActiveFocus(Qt::OtherFocusReason);
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier) return false;
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward) return false;
    focused = window->activeFocusItem();
    if (QQuickItem* next = next_stop(inside(focused) ? focused : scope_.data(), !backward)) {
        next->forceActiveFocus(Qt::TabFocusReason);
    }
    return true;
}

}  // namespace ui_kit::dialogs
