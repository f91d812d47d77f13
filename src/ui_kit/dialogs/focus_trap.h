#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

#include <cstdint>
#include <vector>

namespace ui_kit::dialogs {

// Keeps the keys inside `scope` while `active`: Tab and Shift+Tab go round the scope's own Tab stops, and
// a key pressed while the focus is outside it (on the window behind a dialog) brings the focus back in
// first. QML's focus scopes only remember their focus; they let Tab walk the whole window.
// A dialog popup declared in the scope (drawn in the window's overlay) counts as the scope's own. Of two
// traps holding one window, the one made active last holds the keys, as it lies over the other.
class FocusTrap : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE set_scope NOTIFY scopeChanged)
    Q_PROPERTY(bool active READ active WRITE set_active NOTIFY activeChanged)
public:
    explicit FocusTrap(QObject* parent = nullptr);
    ~FocusTrap() override;

    [[nodiscard]] QQuickItem* scope() const { return scope_; }
    void set_scope(QQuickItem* scope);
    [[nodiscard]] bool active() const { return active_; }
    void set_active(bool active);
    // The scope's first Tab stop, or nullptr.
    Q_INVOKABLE QQuickItem* firstStop() const;

signals:
    void scopeChanged();
    void activeChanged();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    // True while this trap holds the keys of its window.
    [[nodiscard]] bool holding() const;
    // The popup items of the dialogs declared in the scope, while they are drawn.
    [[nodiscard]] std::vector<const QQuickItem*> own_popups() const;
    [[nodiscard]] bool inside(const QQuickItem* item, const std::vector<const QQuickItem*>& popups) const;
    // The next Tab stop of the scope after `from` in that direction, round its end; nullptr when it has none.
    QQuickItem* next_stop(QQuickItem* from, bool forward, const std::vector<const QQuickItem*>& popups) const;

    QPointer<QQuickItem> scope_;
    bool active_ = true;
    std::uint64_t activated_ = 0;
};

}  // namespace ui_kit::dialogs
