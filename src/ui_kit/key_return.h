#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <cstdint>
#include <optional>
#include <vector>

class QQuickWindow;

namespace ui_kit {

class KeyLanding;

// Where one window's keys go when what took them for a while (a dialog, a menu, an overlay, the stream's
// countdown) lets them go. The taker borrows them (`lend`) and gives them back (`end`), once the event that
// ended it is over: to the item that held them, looking as it did then (ringed if it was); or, when that
// item is gone or hidden or the window shows another place since, to where the window's landing puts them
// (a page's first control, a conversation's composer), ringed when the latest press was a key's. A loan
// ended while a newer one is out hands its holder on to that one, which took the keys from it.
class KeyReturn final : public QObject {
    Q_OBJECT
public:
    using Loan = std::uint64_t;

    // The window's, made on first use.
    static KeyReturn& of(QQuickWindow& window);

    Loan lend();
    // How a loan that ends gives the keys back: once the event that ends it is over; at once (a menu, whose
    // pick is made by then, while what it opened from may hide soon after); not at all, the keys staying
    // where something sent them on purpose.
    enum class Back : std::uint8_t { Later, AtOnce, No };
    void end(Loan loan, Back back = Back::Later);
    // The window shows another place (a page, a channel): loans older than this land there.
    void moved() { ++place_; }
    // The window's item that had the keys went away and they fell to nothing: the landing places them,
    // unless a loan is out or being given back, which places them itself.
    void fell();

    // The item the keys of `loan` go back to, if it is out.
    [[nodiscard]] QQuickItem* holder(Loan loan) const;
    void set_landing(KeyLanding* landing) { landing_ = landing; }
    [[nodiscard]] bool by_keys() const { return by_keys_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyReturn(QQuickWindow& window);
    struct Held {
        Loan loan = 0;
        QPointer<QQuickItem> holder;
        bool ringed = false;
        std::uint64_t place = 0;
    };
    void hand_back(bool at_once);
    void land(bool ringed);

    QPointer<QQuickWindow> window_;
    QPointer<KeyLanding> landing_;
    std::vector<Held> out_;
    std::optional<Held> returning_;
    Loan next_loan_ = 0;
    std::uint64_t place_ = 0;
    bool by_keys_ = false;
};

// For QML: while `active`, `scope` holds its window's keys, lent by the window's KeyReturn; it takes them
// as it turns active unless `takes` is false (a popup that takes them itself), and gives them back as it
// turns inactive or goes away.
class KeyHolder : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* scope READ scope WRITE set_scope NOTIFY scopeChanged)
    Q_PROPERTY(bool active READ active WRITE set_active NOTIFY activeChanged)
    Q_PROPERTY(bool takes MEMBER takes_ NOTIFY takesChanged)
public:
    explicit KeyHolder(QObject* parent = nullptr) : QObject(parent) {}
    ~KeyHolder() override;

    [[nodiscard]] QQuickItem* scope() const { return scope_; }
    void set_scope(QQuickItem* scope);
    [[nodiscard]] bool active() const { return active_; }
    void set_active(bool active);
    // End the loan and turn inactive: the keys go back at once, or stay where something sent them on purpose.
    Q_INVOKABLE void giveBackNow();
    Q_INVOKABLE void letGo();
    // Where the keys go back to, while the loan is out.
    Q_INVOKABLE QQuickItem* holder() const;

signals:
    void scopeChanged();
    void activeChanged();
    void takesChanged();

private:
    void sync();
    void end(KeyReturn::Back back);
    void stop(KeyReturn::Back back);

    QPointer<QQuickItem> scope_;
    QPointer<QQuickWindow> window_;
    std::optional<KeyReturn::Loan> loan_;
    bool active_ = false;
    bool takes_ = true;
};

// The window's content names where keys given back to nothing land: `wanted` asks it to place them, with
// the ring or without. `rest` is where its keys rest while no control holds them (its body): keys that
// were there when a taker borrowed them land too.
class KeyLanding : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* rest MEMBER rest_ NOTIFY restChanged)
public:
    explicit KeyLanding(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    // Whether keys given back to `item` land instead: it is the content itself or its resting place.
    [[nodiscard]] bool nowhere(const QQuickItem* item) const { return item == parentItem() || item == rest_; }

    // The keys fell to nothing (what held them went away with its page): see KeyReturn::fell.
    Q_INVOKABLE void fell();

signals:
    void wanted(bool ringed);
    void restChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;

private:
    QPointer<QQuickItem> rest_;
};

// For QML: how an action that hands the keys on gives them, after the press that started it: with a Tab
// reason, which draws the ring, when the latest press in its window was a key's; unringed after a click.
class KeyPresses : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit KeyPresses(QQuickItem* parent = nullptr) : QQuickItem(parent) {}

    Q_INVOKABLE int focusReason() const;

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
};

}  // namespace ui_kit
