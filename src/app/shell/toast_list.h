#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QtQml/qqml.h>
#include <QAbstractListModel>
#include <QString>

class QWindow;

namespace app::shell {

// Where a toast goes; unset means the window only.
enum class ToastDelivery : std::uint8_t { Window = 0, System = 1, Both = 2 };

struct Toast {
    QString id;  // a fresh version-4 UUID for every toast
    std::optional<QString> title;
    QString message;
    std::optional<ToastDelivery> delivery;
};

// A toast with a fresh id and only its message set.
Toast make_toast(QString message);

// The operating system's notifications.
class SystemNotifier {
public:
    virtual ~SystemNotifier() = default;
    virtual void notify(const std::optional<QString>& title, const QString& message) = 0;
};

// The window's toasts, newest last, drawn above its content. Keyed by id: at
// most one toast per id; rows are only appended and removed. Not final: QML's registration derives
// from a type that can be made without arguments.
class ToastList : public QAbstractListModel {
    Q_OBJECT
    // Known to QML by the Shell's `toasts`; no document names it.
    QML_ANONYMOUS
public:
    enum Role { IdRole = Qt::UserRole + 1, TitleRole, MessageRole };

    explicit ToastList(QObject* parent = nullptr);

    // The list that belongs to `window`, made on first use.
    static ToastList& of(QWindow& window);

    void set_system_notifier(std::shared_ptr<SystemNotifier> notifier);
    // Delivers the toast: to the system notifier first for System and Both, then to the list unless System.
    void push(Toast toast);
    Q_INVOKABLE void dismiss(const QString& id);

    [[nodiscard]] const std::vector<Toast>& toasts() const { return toasts_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<Toast> toasts_;
    std::shared_ptr<SystemNotifier> notifier_;
};

}  // namespace app::shell
