#include "ui_kit/dialogs/focus_trap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

#include <algorithm>

namespace ui_kit::dialogs {

namespace {

// Every trap there is, on the main thread, to tell which one holds a window's keys.
std::vector<FocusTrap*>& traps() {
    static std::vector<FocusTrap*> all;
    return all;
}

std::uint64_t next_activation() {
    static std::uint64_t count = 0;
    return ++count;
}

// The child of the window's overlay that holds `item`: the item of the popup it is drawn in, or nullptr.
const QQuickItem* popup_item_of(const QQuickItem* item) {
    for (; item != nullptr && item->parentItem() != nullptr; item = item->parentItem()) {
        if (item->parentItem()->inherits("QQuickOverlay")) return item;
    }
    return nullptr;
}

}  // namespace

FocusTrap::FocusTrap(QObject* parent) : QObject(parent), activated_(next_activation()) {
    traps().push_back(this);
    QCoreApplication::instance()->installEventFilter(this);
}

FocusTrap::~FocusTrap() {
    std::erase(traps(), this);
}

void FocusTrap::set_scope(QQuickItem* scope) {
    if (scope_ == scope) return;
    scope_ = scope;
    emit scopeChanged();
}

void FocusTrap::set_active(bool active) {
    if (active_ == active) return;
    active_ = active;
    if (active) activated_ = next_activation();
    emit activeChanged();
}

bool FocusTrap::holding() const {
    if (!active_ || scope_ == nullptr || !scope_->isVisible()) return false;
    return std::ranges::none_of(traps(), [this](const FocusTrap* other) {
        return other != this && other->active_ && other->activated_ > activated_ &&
               other->scope_ != nullptr && other->scope_->window() == scope_->window() &&
               other->scope_->isVisible();
    });
}

// A dialog popup is a child object of the item it is declared in, its popup item a child of the overlay.
// Menus and other popups are not: one a dialog opened keeps the keys it took.
std::vector<const QQuickItem*> FocusTrap::own_popups() const {
    std::vector<const QQuickItem*> items;
    for (const QObject* popup : scope_->findChildren<QObject*>()) {
        if (!popup->inherits("QQuickDialog") || !popup->property("visible").toBool()) continue;
        const auto* content = popup->property("contentItem").value<QQuickItem*>();
        if (const QQuickItem* item = popup_item_of(content)) items.push_back(item);
    }
    return items;
}

bool FocusTrap::inside(const QQuickItem* item, const std::vector<const QQuickItem*>& popups) const {
    if (item == nullptr) return false;
    if (item == scope_ || scope_->isAncestorOf(item)) return true;
    const QQuickItem* popup = popup_item_of(item);
    return popup != nullptr && std::ranges::find(popups, popup) != popups.end();
}

QQuickItem* FocusTrap::next_stop(QQuickItem* from, bool forward,
                                 const std::vector<const QQuickItem*>& popups) const {
    // The chain runs through the whole window and comes back round: a bounded walk finds the scope's
    // next stop or shows that it has none.
    // From the scope itself, which is no stop, the walk is round once it meets its first item again.
    QQuickItem* item = from;
    QQuickItem* first = nullptr;
    for (int step = 0; step < 100000; ++step) {
        item = item->nextItemInFocusChain(forward);
        if (item == nullptr || item == first) return nullptr;
        if (item != scope_ && inside(item, popups) && item->isVisible() && item->isEnabled()) return item;
        if (item == from) return nullptr;
        if (first == nullptr) first = item;
    }
    return nullptr;
}

QQuickItem* FocusTrap::firstStop() const {
    return scope_ != nullptr ? next_stop(scope_, true, own_popups()) : nullptr;
}

bool FocusTrap::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress || scope_ == nullptr || receiver != scope_->window() ||
        !holding()) {
        return false;
    }
    auto* window = scope_->window();
    const auto popups = own_popups();
    QQuickItem* focused = window->activeFocusItem();
    if (!inside(focused, popups)) {
        if (popup_item_of(focused) != nullptr) return false;
        scope_->forceActiveFocus(Qt::OtherFocusReason);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) != Qt::NoModifier) return false;
    const bool backward = key->key() == Qt::Key_Backtab ||
                          (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    if (key->key() != Qt::Key_Tab && !backward) return false;
    focused = window->activeFocusItem();
    if (QQuickItem* next = next_stop(inside(focused, popups) ? focused : scope_.data(), !backward, popups)) {
        next->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    }
    return true;
}

}  // namespace ui_kit::dialogs
