#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QPointer>
#include <QUrl>

class QWindow;

namespace ui_kit::dialogs {

// Whether a dialog survives `close_all`; such a dialog also lets the palette open over it.
enum class Mark : std::uint8_t { None = 0, StaysOpen = 1 };

// What Escape (or a press on the dimming) and Enter do for one entry. Without a cancel action Escape
// closes the entry; without a confirm action Enter goes on to whatever else handles it.
struct Actions {
    std::function<void()> cancel;
    std::function<void()> confirm;
};

// The dialogs open in one window, topmost last. Each entry is a view-model the stack owns
// and the QML component that draws it; each borrows the window's keys from its KeyReturn while open, and
// closing it deletes its view-model and gives the keys back.
class DialogStack final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("each window makes its own")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { ViewRole = Qt::UserRole + 1, SourceRole, StaysOpenRole };

    explicit DialogStack(QObject* parent);
    ~DialogStack() override;

    // The stack of `window`, made on first use.
    static DialogStack& of(QWindow& window);

    // Puts `view` on top, drawn by `component`; the stack takes ownership of `view`.
    void open(QObject* view, QUrl component, Mark mark = Mark::None, Actions actions = {});
    // Escape or a press on the dimming: the top entry's cancel action, or closes the entry.
    Q_INVOKABLE void cancel_top();
    // Enter: runs the top entry's confirm action; false when it has none.
    Q_INVOKABLE bool confirm_top();
    // Closes the topmost entry; false when the stack is empty.
    Q_INVOKABLE bool close_top();
    // Closes the entry of `view`, wherever it lies; false when it is not open here.
    Q_INVOKABLE bool close(QObject* view);
    // Closes every entry without the StaysOpen mark.
    void close_all();

    // True when the stack is empty or every entry stays open on `close_all`.
    [[nodiscard]] bool only_staying_open() const;
    [[nodiscard]] bool contains(const QObject* view) const;
    [[nodiscard]] int count() const { return static_cast<int>(entries_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    struct Entry {
        QPointer<QObject> view;
        QUrl component;
        Mark mark = Mark::None;
        std::optional<std::uint64_t> keys;
        Actions actions;
    };
    void remove_at(std::size_t row);

    QPointer<QWindow> window_;
    std::vector<Entry> entries_;
};

}  // namespace ui_kit::dialogs
