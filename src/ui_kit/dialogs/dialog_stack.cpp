/*
 * Holds the dialogs open in one window as a list model whose last row is the topmost. Opening one
 * makes the stack the view's parent, borrows the window's keys and appends a row. close, close_top
 * and close_all all end in remove_at, which takes the row out, schedules the view's deletion and
 * gives the keys back. Cancelling and confirming run the top entry's own actions, which decide
 * themselves whether the entry closes.
 */
#include "ui_kit/dialogs/dialog_stack.h"

#include "ui_kit/key_return.h"

#include <QQuickWindow>

#include <algorithm>

namespace ui_kit::dialogs {
namespace {

constexpr const char* kStackName = "dialogs";

}  // namespace

DialogStack::DialogStack(QObject* parent)
    : QAbstractListModel(parent), window_(qobject_cast<QWindow*>(parent)) {
    setObjectName(kStackName);
}

DialogStack::~DialogStack() {
    for (auto& entry : entries_) delete entry.view.data();
}

DialogStack& DialogStack::of(QWindow& window) {
    // Looks at direct children only, so the stack of another window nested under this one is not
    // taken for its own. The search goes by the object name the constructor sets.
    if (auto* stack = window.findChild<DialogStack*>(kStackName, Qt::FindDirectChildrenOnly)) return *stack;
    return *new DialogStack(&window);
}

void DialogStack::open(QObject* view, QUrl component, Mark mark, Actions actions) {
    if (view == nullptr || contains(view)) return;
    view->setParent(this);
    std::optional<KeyReturn::Loan> keys;
    // A window that is not a Qt Quick one lends no keys; the loan stays empty and remove_at skips
    // giving it back.
    if (auto* quick = qobject_cast<QQuickWindow*>(window_.data())) keys = KeyReturn::of(*quick).lend();
    const int row = count();
    beginInsertRows({}, row, row);
    entries_.push_back(Entry{view, std::move(component), mark, keys, std::move(actions)});
    endInsertRows();
    emit countChanged();
}

bool DialogStack::close_top() {
    if (entries_.empty()) return false;
    remove_at(entries_.size() - 1);
    return true;
}

void DialogStack::cancel_top() {
    if (entries_.empty()) return;
    // A copy: the action may close the entry, or open another.
    const auto cancel = entries_.back().actions.cancel;
    if (cancel) {
        cancel();
    } else {
        close_top();
    }
}

bool DialogStack::confirm_top() {
    if (entries_.empty() || !entries_.back().actions.confirm) return false;
    // Copied for the same reason as in cancel_top: closing the entry would destroy the function
    // while it runs.
    const auto confirm = entries_.back().actions.confirm;
    confirm();
    return true;
}

bool DialogStack::close(QObject* view) {
    const auto it = std::ranges::find(entries_, view, [](const Entry& e) { return e.view.data(); });
    // The null check matters because an entry whose view was destroyed elsewhere also holds null
    // and would match.
    if (view == nullptr || it == entries_.end()) return false;
    remove_at(static_cast<std::size_t>(it - entries_.begin()));
    return true;
}

void DialogStack::close_all() {
    // Runs from the top down, so a removal shifts no row still to be visited.
    for (std::size_t row = entries_.size(); row-- > 0;) {
        if (entries_[row].mark != Mark::StaysOpen) remove_at(row);
    }
}

bool DialogStack::only_staying_open() const {
    return std::ranges::all_of(entries_, [](const Entry& e) { return e.mark == Mark::StaysOpen; });
}

bool DialogStack::contains(const QObject* view) const {
    return std::ranges::any_of(entries_, [&](const Entry& e) { return e.view.data() == view; });
}

void DialogStack::remove_at(std::size_t row) {
    // Moved out first, since the view and the loan are still needed after the row is erased.
    Entry entry = std::move(entries_[row]);
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(row));
    endRemoveRows();
    emit countChanged();
    // The view may be the caller (a confirm callback of its own): delete it once that returns.
    if (entry.view) entry.view->deleteLater();
    auto* quick = qobject_cast<QQuickWindow*>(window_.data());
    if (entry.keys && quick != nullptr) KeyReturn::of(*quick).end(*entry.keys);
}

int DialogStack::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant DialogStack::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const auto& entry = entries_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case ViewRole:
            return QVariant::fromValue(entry.view.data());
        case SourceRole:
            return entry.component;
        case StaysOpenRole:
            return entry.mark == Mark::StaysOpen;
        default:
            return {};
    }
}

QHash<int, QByteArray> DialogStack::roleNames() const {
    return {{ViewRole, "view"}, {SourceRole, "source"}, {StaysOpenRole, "staysOpen"}};
}

}  // namespace ui_kit::dialogs
