#include "ui_kit/key_return.h"

#include <QEvent>
#include <QQuickWindow>

#include <algorithm>

namespace ui_kit {
namespace {

constexpr const char* kReturnName = "key-return";

// Whether the keys brought `item` its focus: a control tells by its focus reason (its ring follows it),
// and so does a text input of the kit, which draws its ring from the same reason.
bool ringed(const QQuickItem* item) {
    if (item == nullptr) return false;
    const QVariant reason = item->property("focusReason");
    if (!reason.isValid()) return false;
    const int value = reason.toInt();
    return value == Qt::TabFocusReason || value == Qt::BacktabFocusReason;
}

// Given back, not reached by Tab: a view that takes a Tab from outside as coming in at its first stop (a
// long list) must keep the keys on this very item. The ring comes from the reason set afterwards.
void focus(QQuickItem& item, bool ring) {
    item.forceActiveFocus(Qt::OtherFocusReason);
    if (ring && item.metaObject()->indexOfProperty("focusReason") >= 0)
        item.setProperty("focusReason", Qt::TabFocusReason);
}

}  // namespace

KeyReturn::KeyReturn(QQuickWindow& window) : QObject(&window), window_(&window) {
    setObjectName(kReturnName);
    window.installEventFilter(this);
}

KeyReturn& KeyReturn::of(QQuickWindow& window) {
    if (auto* found = window.findChild<KeyReturn*>(kReturnName, Qt::FindDirectChildrenOnly)) return *found;
    return *new KeyReturn(window);
}

KeyReturn::Loan KeyReturn::lend() {
    Held held;
    held.loan = ++next_loan_;
    if (returning_) {
        // The keys were on their way back from a taker this one replaces (a palette's pick opening a sheet).
        held.holder = returning_->holder;
        held.ringed = returning_->ringed;
        held.place = returning_->place;
        returning_.reset();
    } else {
        held.holder = window_ ? window_->activeFocusItem() : nullptr;
        held.ringed = ringed(held.holder);
        held.place = place_;
    }
    out_.push_back(held);
    return held.loan;
}

void KeyReturn::end(Loan loan, Back back) {
    const auto it = std::ranges::find(out_, loan, &Held::loan);
    if (it == out_.end()) return;
    const Held held = *it;
    const auto next = out_.erase(it);
    if (next != out_.end()) {
        // A newer taker holds the keys now: it took them from this one, so they go back where these were.
        next->holder = held.holder;
        next->ringed = held.ringed;
        next->place = held.place;
        return;
    }
    if (back == Back::No) return;
    const bool scheduled = returning_.has_value();
    returning_ = held;
    if (back == Back::AtOnce) {
        hand_back(true);
        return;
    }
    // Once the event that ended the loan is over: what ended it may show another place first (a palette's
    // pick closes the palette, then opens the channel).
    if (!scheduled) QMetaObject::invokeMethod(this, [this] { hand_back(false); }, Qt::QueuedConnection);
}

QQuickItem* KeyReturn::holder(Loan loan) const {
    const auto it = std::ranges::find(out_, loan, &Held::loan);
    return it != out_.end() ? it->holder.data() : nullptr;
}

void KeyReturn::fell() {
    if (!out_.empty() || returning_) return;
    land(by_keys_);
}

void KeyReturn::hand_back(bool at_once) {
    if (!returning_ || !window_) return;
    const Held held = *std::exchange(returning_, std::nullopt);
    QQuickItem* holder = held.holder;
    // Given back at once, a holder may be hidden only because the keys left what shows it (a row's toolbar,
    // which shows again as it takes them); later, a hidden one is gone for the keys (the stream button live).
    const bool usable = holder != nullptr && holder->window() == window_ &&
                        (at_once || holder->isVisible()) && holder->isEnabled() &&
                        holder != window_->contentItem() && !holder->inherits("QQuickLoader") &&
                        (landing_ == nullptr || !landing_->nowhere(holder));
    if (usable && (held.place == place_ || landing_ == nullptr)) {
        focus(*holder, held.ringed);
        return;
    }
    land(held.ringed || by_keys_);
}

void KeyReturn::land(bool ringed) {
    if (landing_) emit landing_->wanted(ringed);
}

bool KeyReturn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            by_keys_ = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            by_keys_ = false;
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

KeyHolder::~KeyHolder() {
    end(KeyReturn::Back::Later);
}

void KeyHolder::set_scope(QQuickItem* scope) {
    if (scope_ == scope) return;
    if (scope_) disconnect(scope_, nullptr, this, nullptr);
    scope_ = scope;
    // Taken out of the window (its loader let it go), the scope holds nothing any more, though it is
    // deleted only later. In a window, the window's presses are watched from then on, so a taker knows
    // whether the keys opened it (KeyPresses) even in a window where nothing watched them before.
    if (scope_) {
        connect(scope_, &QQuickItem::windowChanged, this, [this](QQuickWindow* window) {
            if (window == nullptr)
                end(KeyReturn::Back::Later);
            else
                KeyReturn::of(*window);
        });
        if (scope_->window() != nullptr) KeyReturn::of(*scope_->window());
    }
    emit scopeChanged();
    sync();
}

void KeyHolder::set_active(bool active) {
    if (active_ == active) return;
    active_ = active;
    emit activeChanged();
    sync();
}

void KeyHolder::giveBackNow() {
    stop(KeyReturn::Back::AtOnce);
}

void KeyHolder::letGo() {
    stop(KeyReturn::Back::No);
}

void KeyHolder::stop(KeyReturn::Back back) {
    end(back);
    if (!active_) return;
    active_ = false;
    emit activeChanged();
}

QQuickItem* KeyHolder::holder() const {
    return loan_ && window_ ? KeyReturn::of(*window_).holder(*loan_) : nullptr;
}

void KeyHolder::sync() {
    if (!active_) {
        end(KeyReturn::Back::Later);
        return;
    }
    if (loan_ || scope_ == nullptr || scope_->window() == nullptr) return;
    window_ = scope_->window();
    loan_ = KeyReturn::of(*window_).lend();
    if (takes_) scope_->forceActiveFocus(Qt::OtherFocusReason);
}

void KeyHolder::end(KeyReturn::Back back) {
    if (!loan_) return;
    const KeyReturn::Loan loan = *std::exchange(loan_, std::nullopt);
    if (window_) KeyReturn::of(*window_).end(loan, back);
}

void KeyLanding::fell() {
    if (window() != nullptr) KeyReturn::of(*window()).fell();
}

void KeyLanding::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange && data.window != nullptr) KeyReturn::of(*data.window).set_landing(this);
    QQuickItem::itemChange(change, data);
}

int KeyPresses::focusReason() const {
    const bool by_keys = window() != nullptr && KeyReturn::of(*window()).by_keys();
    return by_keys ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

// Watching the window's presses from the start, before the one that matters.
void KeyPresses::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemSceneChange && data.window != nullptr) KeyReturn::of(*data.window);
    QQuickItem::itemChange(change, data);
}

}  // namespace ui_kit
