#include "ui_kit/keys_in_sight.h"

#include <QQuickWindow>

#include <algorithm>

namespace ui_kit {
namespace {

// Whether Tab or Shift+Tab gave `item` the keys: a control tells by its focus reason.
bool tabbed_to(const QQuickItem* item, bool* backwards) {
    const QVariant reason = item->property("focusReason");
    if (!reason.isValid()) return false;
    *backwards = reason.toInt() == Qt::BacktabFocusReason;
    return reason.toInt() == Qt::TabFocusReason || *backwards;
}

// The stops under `item` in Tab order, which walks the children as they are stacked.
void collect_stops(QQuickItem* item, QList<QQuickItem*>& stops) {
    if (!item->isVisible()) return;
    if (item->activeFocusOnTab() && item->isEnabled()) stops.push_back(item);
    for (QQuickItem* child : item->childItems()) collect_stops(child, stops);
}

QMetaProperty property_of(const QObject& object, const char* name) {
    const QMetaObject* meta = object.metaObject();
    return meta->property(meta->indexOfProperty(name));
}

}  // namespace

void KeysInSight::set_view(QQuickItem* view) {
    if (view_ == view) return;
    if (view_) disconnect(view_, nullptr, this, nullptr);
    if (content_) disconnect(content_, nullptr, this, nullptr);
    view_ = view;
    content_ = nullptr;
    if (view_) {
        content_ = view_->property("contentItem").value<QQuickItem*>();
        content_y_ = property_of(*view_, "contentY");
        origin_y_ = property_of(*view_, "originY");
        top_margin_ = property_of(*view_, "topMargin");
        bottom_margin_ = property_of(*view_, "bottomMargin");
        content_height_ = property_of(*view_, "contentHeight");
        const QMetaMethod check = staticMetaObject.method(staticMetaObject.indexOfMethod("check_sight()"));
        if (content_y_.hasNotifySignal()) connect(view_, content_y_.notifySignal(), this, check);
        if (content_height_.hasNotifySignal()) connect(view_, content_height_.notifySignal(), this, check);
        connect(view_, &QQuickItem::windowChanged, this, &KeysInSight::follow_window);
        if (content_ && ordered_)
            connect(content_, &QQuickItem::childrenChanged, this, &KeysInSight::queue_restack);
    }
    follow_window();
    emit viewChanged();
}

void KeysInSight::set_ordered(bool ordered) {
    if (ordered_ == ordered) return;
    ordered_ = ordered;
    if (content_) {
        disconnect(content_, &QQuickItem::childrenChanged, this, &KeysInSight::queue_restack);
        if (ordered_) {
            connect(content_, &QQuickItem::childrenChanged, this, &KeysInSight::queue_restack);
            queue_restack();
        }
    }
    emit orderedChanged();
}

void KeysInSight::set_paused(bool paused) {
    if (paused_ == paused) return;
    paused_ = paused;
    emit pausedChanged();
    // The view got where it was going: what holds the keys may be out of sight now.
    if (!paused_) check_sight();
}

void KeysInSight::set_keys_ringed(bool ringed) {
    if (keys_ringed_ == ringed) return;
    keys_ringed_ = ringed;
    emit keysRingedChanged();
}

void KeysInSight::set_parked(bool parked) {
    if (parked_ == parked) return;
    parked_ = parked;
    emit parkedChanged();
}

bool KeysInSight::holds(QQuickItem* item) const {
    if (!content_) return false;
    for (QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
        if (up == content_) return true;
    }
    return false;
}

QRectF KeysInSight::box_of(QQuickItem* item) const {
    return item->mapRectToItem(view_, QRectF(0, 0, item->width(), item->height()));
}

qreal KeysInSight::seen() const {
    return seen_height_ >= 0 ? seen_height_ : view_->height();
}

qreal KeysInSight::read(const QMetaProperty& property) const {
    return property.isValid() ? property.read(view_).toReal() : 0;
}

bool KeysInSight::placeInSight(QQuickItem* item) const {
    if (!view_ || item == nullptr) return false;
    const QRectF box = box_of(item);
    return box.bottom() > 0 && box.top() < seen();
}

bool KeysInSight::inSight(QQuickItem* item) const {
    return item != nullptr && item->isVisible() && placeInSight(item);
}

bool KeysInSight::whollyInSight(QQuickItem* item) const {
    if (!view_ || item == nullptr || !item->isVisible()) return false;
    const QRectF box = box_of(item);
    return box.top() >= 0 && box.bottom() <= seen();
}

qreal KeysInSight::firstY() const {
    if (!view_) return 0;
    return read(origin_y_) - read(top_margin_);
}

qreal KeysInSight::lastY() const {
    if (!view_) return 0;
    return std::max(firstY(),
                    read(origin_y_) + read(content_height_) + read(bottom_margin_) - view_->height());
}

void KeysInSight::scrollTo(qreal y) {
    if (!view_ || !content_y_.isValid()) return;
    const qreal to = std::clamp(y, firstY(), lastY());
    if (to == read(content_y_)) return;
    emit aboutToScroll();
    content_y_.write(view_, to);
    emit scrolled();
}

void KeysInSight::reveal(QQuickItem* item) {
    if (!view_ || item == nullptr || !holds(item)) return;
    const QRectF box = box_of(item);
    const qreal now = read(content_y_);
    qreal to = now;
    if (box.bottom() + margin_ > seen()) to = now + box.bottom() + margin_ - seen();
    if (now + box.top() - margin_ < to) to = now + box.top() - margin_;
    if (to != now) scrollTo(to);
}

QList<QQuickItem*> KeysInSight::stops() {
    QList<QQuickItem*> found;
    if (!content_) return found;
    // Lines made since the last restack are put in their places first, and so are lines placed only after
    // it: a line made in the background as the list first fills is placed once it is done.
    if (ordered_) restack();
    for (QQuickItem* child : content_->childItems()) {
        if (placed(child)) collect_stops(child, found);
    }
    return found;
}

// A list makes some lines in the background as it fills: one is a line of it only once the list has put it
// in its place, the item it shows at that place.
bool KeysInSight::placed(QQuickItem* line) const {
    const QMetaObject* meta = view_->metaObject();
    if (meta->indexOfMethod("indexAt(qreal,qreal)") < 0 || meta->indexOfMethod("itemAtIndex(int)") < 0)
        return true;
    int index = -1;
    QMetaObject::invokeMethod(view_, "indexAt", Q_RETURN_ARG(int, index),
                              Q_ARG(qreal, line->x() + line->width() / 2),
                              Q_ARG(qreal, line->y() + line->height() / 2));
    QQuickItem* shown = nullptr;
    if (index >= 0)
        QMetaObject::invokeMethod(view_, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, shown), Q_ARG(int, index));
    return shown == line;
}

QQuickItem* KeysInSight::stopInSight(bool backwards, bool wholly) {
    const QList<QQuickItem*> all = stops();
    const auto shown = [&](QQuickItem* item) { return wholly ? whollyInSight(item) : inSight(item); };
    if (backwards) {
        const auto found = std::find_if(all.rbegin(), all.rend(), shown);
        return found != all.rend() ? *found : nullptr;
    }
    const auto found = std::find_if(all.begin(), all.end(), shown);
    return found != all.end() ? *found : nullptr;
}

void KeysInSight::keepKeysInSight(bool down) {
    if (!view_) return;
    QQuickItem* held = focused();
    if (held != nullptr && held != view_ && holds(held) && whollyInSight(held)) return;
    if (QQuickItem* stop = stopInSight(down, true)) {
        stop->forceActiveFocus(Qt::TabFocusReason);
        return;
    }
    take_keys();
    set_keys_ringed(true);
}

bool KeysInSight::answer(int key) {
    if (!view_) return false;
    const bool mine = focused() == view_;
    const qreal now = read(content_y_);
    switch (key) {
        case Qt::Key_PageDown:
            scrollTo(now + seen() - line_);
            keepKeysInSight(true);
            return true;
        case Qt::Key_PageUp:
            scrollTo(now - seen() + line_);
            keepKeysInSight(false);
            return true;
        case Qt::Key_Home:
            scrollTo(firstY());
            keepKeysInSight(false);
            return true;
        case Qt::Key_End:
            scrollTo(lastY());
            keepKeysInSight(true);
            return true;
        case Qt::Key_Down:
        case Qt::Key_Up:
            if (!mine) return false;
            scrollTo(now + (key == Qt::Key_Down ? line_ : -line_));
            set_keys_ringed(true);
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: {
            QQuickItem* stop = mine ? stopInSight(key == Qt::Key_Backtab, false) : nullptr;
            if (stop == nullptr) return false;
            stop->forceActiveFocus(Qt::TabFocusReason);
            return true;
        }
        default:
            return false;
    }
}

QQuickItem* KeysInSight::focused() const {
    return window_ ? window_->activeFocusItem() : nullptr;
}

void KeysInSight::follow_window() {
    QQuickWindow* window = view_ ? view_->window() : nullptr;
    if (window == window_ && window_focus_) return;
    disconnect(window_focus_);
    window_ = window;
    if (window_) {
        window_focus_ =
            connect(window_, &QQuickWindow::activeFocusItemChanged, this, &KeysInSight::focus_moved);
    }
    QQuickItem* held = focused();
    held_ = held != nullptr && (held == view_ || holds(held));
}

void KeysInSight::focus_moved() {
    // A view on its way out of the window (being torn down) has no keys to keep.
    if (parking_ || !view_ || view_->window() != window_) return;
    QQuickItem* item = focused();
    const bool was_held = held_;
    held_ = item != nullptr && (item == view_ || holds(item));
    const QPointer<QQuickItem> before = last_stop_;
    last_stop_ = item != nullptr && holds(item) ? item : nullptr;
    set_keys_ringed(false);
    if (item == view_ || item == nullptr) return;
    set_parked(false);
    if (!holds(item)) return;
    bool backwards = false;
    if (enters_at_ends_ && !entering_ && tabbed_to(item, &backwards) &&
        (!was_held || went_round(before, item, backwards))) {
        // Once the window's keys have settled where Tab put them.
        QMetaObject::invokeMethod(this, [this, backwards] { enter(backwards); }, Qt::QueuedConnection);
        return;
    }
    if (!quiet_) {
        reveal(item);
        return;
    }
    // Given back without being brought into view (a menu closing as its button left sight).
    check_sight();
}

void KeysInSight::check_sight() {
    if (paused_ || parking_ || !view_ || view_->window() != window_) return;
    QQuickItem* item = focused();
    if (item == nullptr || item == view_ || !holds(item) || inSight(item)) return;
    park();
}

void KeysInSight::park() {
    set_parked(true);
    take_keys();
    if (parked_ && focused() == view_) emit keysParked();
}

void KeysInSight::take_keys() {
    if (!view_ || !window_) return;
    parking_ = true;
    // What holds them in the content lets go first: the view, a focus scope, would hand them back to it.
    for (int depth = 0; depth < 16; ++depth) {
        QQuickItem* held = focused();
        if (held == nullptr || held == view_ || !holds(held)) break;
        held->setFocus(false);
    }
    parking_ = false;
    if (focused() != view_) view_->forceActiveFocus(Qt::OtherFocusReason);
    held_ = focused() == view_;
}

void KeysInSight::enter(bool backwards) {
    if (!view_) return;
    const char* end = backwards ? "positionViewAtEnd" : "positionViewAtBeginning";
    if (view_->metaObject()->indexOfMethod(QByteArray(end) + "()") >= 0)
        QMetaObject::invokeMethod(view_, end);
    else
        scrollTo(backwards ? lastY() : firstY());
    // A list places the lines it has made at its next layout: now, so that its end's line is known.
    if (view_->metaObject()->indexOfMethod("forceLayout()") >= 0)
        QMetaObject::invokeMethod(view_, "forceLayout");
    const QList<QQuickItem*> all = stops();
    if (all.isEmpty()) return;
    QQuickItem* stop = backwards ? all.back() : all.front();
    entering_ = true;
    stop->forceActiveFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    entering_ = false;
    // A list's own end leaves out the margin round its lines, and a stop that held the keys already is not
    // revealed as they move.
    reveal(stop);
}

// Tab from `before` reached `item` of the same view the wrong way round: it went round the end of what
// keeps the keys in (a dialog's or an overlay's trap), and so comes in from outside.
bool KeysInSight::went_round(QQuickItem* before, QQuickItem* item, bool backwards) {
    if (before == nullptr || before == item) return false;
    const QList<QQuickItem*> all = stops();
    const qsizetype from = all.indexOf(before);
    const qsizetype to = all.indexOf(item);
    if (from < 0 || to < 0) return false;
    return backwards ? to > from : to < from;
}

void KeysInSight::queue_restack() {
    if (restack_due_) return;
    restack_due_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (restack_due_) restack();
        },
        Qt::QueuedConnection);
}

void KeysInSight::restack() {
    restack_due_ = false;
    if (!content_) return;
    const QList<QQuickItem*> children = content_->childItems();
    QList<QQuickItem*> placed = children;
    std::stable_sort(placed.begin(), placed.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->y() < b->y(); });
    if (placed == children) return;
    for (qsizetype i = 1; i < placed.size(); ++i) placed[i]->stackAfter(placed[i - 1]);
    // Stacking tells the children changed: they are in order now.
    restack_due_ = false;
}

}  // namespace ui_kit
