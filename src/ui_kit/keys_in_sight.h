#pragma once

#include <QtQml/qqmlregistration.h>
#include <QList>
#include <QMetaObject>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;

namespace ui_kit {

// The rule of every view that scrolls (a page, a list): after a key, the keys are in sight. Told the view
// (a Flickable), it
// - brings what takes the keys in the view's content into sight, whole, with `margin` round it (its top
//   where it is taller than the view), unless `quiet`;
// - gives the keys to the view itself once what holds them has left its sight otherwise (the wheel, a drag,
//   a row above that grew), before a list lets that item go, so no key acts out of sight (`parked`); not
//   while `paused` (the view is on its way somewhere);
// - answers the scrolling keys the view hands it (`answer`): Page Up/Down, Home and End scroll it, and the
//   keys stay on their stop while it is wholly in sight, else go to the last stop wholly in sight (the first,
//   scrolling up), else to the view, which rings itself (`keysRinged`); Up and Down scroll by a `line` while
//   the view itself holds the keys, ringed; Tab and Shift+Tab from the view go on to the first or last stop
//   in sight.
// The view's stops are the Tab stops in its content, in Tab order; a list's, those of the lines it has
// placed. A view that makes its content's children out of order (a list making a line as it scrolls in from
// above) has them kept in the order of their places (`ordered`), so that Tab reads them top to bottom; with
// `entersAtEnds`, Tab from outside lands on its first stop (Shift+Tab on its last), the view moved to that
// end, as if every line were made; so does Tab that goes round the end of a trap the view lies in.
class KeysInSight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE set_view NOTIFY viewChanged)
    Q_PROPERTY(qreal margin MEMBER margin_ NOTIFY marginChanged)
    Q_PROPERTY(qreal line MEMBER line_ NOTIFY lineChanged)
    // How much of the view shows from its top (less than its height where something covers its foot);
    // negative for all of it.
    Q_PROPERTY(qreal seenHeight MEMBER seen_height_ NOTIFY seenHeightChanged)
    Q_PROPERTY(bool ordered READ ordered WRITE set_ordered NOTIFY orderedChanged)
    Q_PROPERTY(bool entersAtEnds MEMBER enters_at_ends_ NOTIFY entersAtEndsChanged)
    Q_PROPERTY(bool paused READ paused WRITE set_paused NOTIFY pausedChanged)
    Q_PROPERTY(bool quiet MEMBER quiet_ NOTIFY quietChanged)
    // The view holds the keys after a key found no stop in sight, or scrolled it by a line: it draws the
    // ring. A press that gives it the keys clears it.
    Q_PROPERTY(bool keysRinged READ keys_ringed WRITE set_keys_ringed NOTIFY keysRingedChanged)
    // The view took the keys because what held them left its sight, until they move on.
    Q_PROPERTY(bool parked READ parked NOTIFY parkedChanged)
public:
    explicit KeysInSight(QObject* parent = nullptr) : QObject(parent) {}

    [[nodiscard]] QQuickItem* view() const { return view_; }
    void set_view(QQuickItem* view);
    [[nodiscard]] bool ordered() const { return ordered_; }
    void set_ordered(bool ordered);
    [[nodiscard]] bool paused() const { return paused_; }
    void set_paused(bool paused);
    [[nodiscard]] bool keys_ringed() const { return keys_ringed_; }
    void set_keys_ringed(bool ringed);
    [[nodiscard]] bool parked() const { return parked_; }

    // Whether `item` lies in the view's content.
    Q_INVOKABLE bool holds(QQuickItem* item) const;
    // Whether `item` shows and some of it (all of it) lies in sight.
    Q_INVOKABLE bool inSight(QQuickItem* item) const;
    Q_INVOKABLE bool whollyInSight(QQuickItem* item) const;
    // Whether some of the place of `item` lies in sight, shown or not.
    Q_INVOKABLE bool placeInSight(QQuickItem* item) const;
    // The view's first and last positions, margins included.
    Q_INVOKABLE qreal firstY() const;
    Q_INVOKABLE qreal lastY() const;
    Q_INVOKABLE void scrollTo(qreal y);
    // Scrolls the least that shows all of `item` with the margin, if it lies in the content.
    Q_INVOKABLE void reveal(QQuickItem* item);
    // The stops of the content, in Tab order.
    Q_INVOKABLE QList<QQuickItem*> stops();
    // The first stop (the last, `backwards`) in sight, or all of it in sight (`wholly`).
    Q_INVOKABLE QQuickItem* stopInSight(bool backwards, bool wholly);
    // After a scroll by keys: see above.
    Q_INVOKABLE void keepKeysInSight(bool down);
    // A key the view was given and no item in it used: whether it was a scrolling key and is answered.
    Q_INVOKABLE bool answer(int key);

signals:
    void viewChanged();
    void marginChanged();
    void lineChanged();
    void seenHeightChanged();
    void orderedChanged();
    void entersAtEndsChanged();
    void pausedChanged();
    void quietChanged();
    void keysRingedChanged();
    void parkedChanged();
    // The view has just taken the keys from what left its sight, and they have settled on it: a view may
    // hand them on from here, not from inside the focus change.
    void keysParked();
    // Around a scroll of the view's own: to bring the keys into sight, or by a key.
    void aboutToScroll();
    void scrolled();

private slots:
    // What holds the keys may have left sight: the content moved or changed its height.
    void check_sight();

private:
    void follow_window();
    void focus_moved();
    void park();
    void take_keys();
    void enter(bool backwards);
    bool went_round(QQuickItem* before, QQuickItem* item, bool backwards);
    [[nodiscard]] bool placed(QQuickItem* line) const;
    void set_parked(bool parked);
    void queue_restack();
    void restack();
    [[nodiscard]] QQuickItem* focused() const;
    [[nodiscard]] QRectF box_of(QQuickItem* item) const;
    [[nodiscard]] qreal seen() const;
    [[nodiscard]] qreal read(const QMetaProperty& property) const;

    QPointer<QQuickItem> view_;
    QPointer<QQuickItem> content_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection window_focus_;
    // The view's Flickable properties, looked up once.
    QMetaProperty content_y_;
    QMetaProperty origin_y_;
    QMetaProperty top_margin_;
    QMetaProperty bottom_margin_;
    QMetaProperty content_height_;
    qreal margin_ = 0;
    qreal line_ = 40;
    qreal seen_height_ = -1;
    bool ordered_ = false;
    bool enters_at_ends_ = false;
    bool paused_ = false;
    bool quiet_ = false;
    bool keys_ringed_ = false;
    bool parked_ = false;
    // Whether the view or its content held the keys before they last moved.
    bool held_ = false;
    // While the keys are being put on the view, the moves on the way are not the person's.
    bool parking_ = false;
    bool restack_due_ = false;
    // The stop of the content that holds the keys, and whether they are being put on an end's stop.
    QPointer<QQuickItem> last_stop_;
    bool entering_ = false;
};

}  // namespace ui_kit
