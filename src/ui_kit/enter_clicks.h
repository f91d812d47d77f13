#pragma once

#include <QObject>
#include <QPointer>

class QQuickItem;

namespace ui_kit {

// Makes Enter and Return click the focused button, as Space does: Qt Quick's buttons answer Space alone.
// Seen before the window hands the key on, so every button of every window gets it, the kit's and the
// features' own (any AbstractButton: menu entries, chips, rail and column rows).
// A held key acts only where its press began: its repeats and its release reach no other button, so a key
// pressed for what then went away (a countdown that ended, a field that moved the keys on) presses nothing
// that took the keys after it. A button acts on a fresh press alone. A press the button refuses (a Keys
// handler took it: a key meant for what was there a moment ago) leaves its key spent until let go: none of
// its repeats nor its release clicks anything, wherever the keys are.
// A repeat Qt leaves unmarked (a release and a press of the key at one instant of the display's) is sent on
// marked, so any item tells a held key's repeats from its fresh press by `isAutoRepeat`.
class EnterClicks final : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using QObject::QObject;

    // Enter (or Return), or Space.
    struct Held {
        // Where its latest press landed, not by a repeat.
        QPointer<QQuickItem> began;
        // Its latest press reached a button that did not go down.
        bool spent = false;
        // The display's key of its latest release, and when.
        quint32 released_key = 0;
        quint64 released_at = 0;
    };
    Held enter_;
    Held space_;
    // The `began` a press on its way to its items fills in.
    QPointer<QQuickItem>* landing_ = nullptr;
    // The Space sent on for an Enter, which is that Enter's and is not watched again.
    bool forwarding_ = false;
};

}  // namespace ui_kit
