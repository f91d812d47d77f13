/*
 * Keeps a window's toasts as a Qt list model and passes on to the system notifier those that ask
 * for it. `of` finds the list by object name among the window's direct children or makes it there,
 * so later calls get the same list and it is deleted with the window. push and dismiss change the
 * rows between Qt's begin and end calls, which keeps attached views in step.
 */
#include "app/shell/toast_list.h"

#include <QUuid>
#include <QWindow>

#include <algorithm>

namespace app::shell {
namespace {

constexpr const char* kListName = "toasts";

}  // namespace

Toast make_toast(QString message) {
    // The fresh UUID keeps two toasts with equal text apart in push and dismiss.
    return Toast{QUuid::createUuid().toString(QUuid::WithoutBraces), std::nullopt, std::move(message),
                 std::nullopt};
}

ToastList::ToastList(QObject* parent) : QAbstractListModel(parent) {
    setObjectName(kListName);
}

ToastList& ToastList::of(QWindow& window) {
    if (auto* list = window.findChild<ToastList*>(kListName, Qt::FindDirectChildrenOnly)) return *list;
    return *new ToastList(&window);
}

void ToastList::set_system_notifier(std::shared_ptr<SystemNotifier> notifier) {
    notifier_ = std::move(notifier);
}

void ToastList::push(Toast toast) {
    // A toast that names no delivery goes to the window only.
    const auto delivery = toast.delivery.value_or(ToastDelivery::Window);
    if (delivery != ToastDelivery::Window && notifier_) notifier_->notify(toast.title, toast.message);
    if (delivery == ToastDelivery::System) return;
    const auto same =
        std::find_if(toasts_.begin(), toasts_.end(), [&](const Toast& t) { return t.id == toast.id; });
    // An id already in the list adds no second row, so dismiss has one row to find.
    if (same != toasts_.end()) return;
    const int row = static_cast<int>(toasts_.size());
    beginInsertRows({}, row, row);
    toasts_.push_back(std::move(toast));
    endInsertRows();
}

void ToastList::dismiss(const QString& id) {
    const auto it = std::find_if(toasts_.begin(), toasts_.end(), [&](const Toast& t) { return t.id == id; });
    if (it == toasts_.end()) return;
    const int row = static_cast<int>(it - toasts_.begin());
    beginRemoveRows({}, row, row);
    toasts_.erase(it);
    endRemoveRows();
}

int ToastList::rowCount(const QModelIndex& parent) const {
    // A flat list: rows have no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : static_cast<int>(toasts_.size());
}

QVariant ToastList::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const auto& toast = toasts_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case IdRole:
            return toast.id;
        case TitleRole:
            return toast.title.value_or(QString());
        case MessageRole:
            return toast.message;
        default:
            return {};
    }
}

QHash<int, QByteArray> ToastList::roleNames() const {
    return {{IdRole, "toastId"}, {TitleRole, "title"}, {MessageRole, "message"}};
}

}  // namespace app::shell
