/*
 * Switches the program-wide cursor flash time between its own value and 0. Key, click, touch and
 * input method events seen by the application's filter restart the wait through wake(); when it
 * runs out, rest() saves the flash time and sets 0.
 */
#include "app/shell/caret_rest.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace app::shell {

CaretRest::CaretRest(QStyleHints& hints, framework::Timers& timers, std::chrono::nanoseconds idle,
                     QObject* parent)
    : QObject(parent), hints_(hints), timers_(timers), idle_(idle), blink_ms_(hints.cursorFlashTime()) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
    wake();
}

CaretRest::~CaretRest() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // The hints outlive this object, so a caret still at rest gets its blink back here.
    if (resting_) hints_.setCursorFlashTime(blink_ms_);
}

CaretRest* CaretRest::of_program(framework::Timers& timers, QObject* parent) {
    return new CaretRest(*QGuiApplication::styleHints(), timers, kIdle, parent);
}

bool CaretRest::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::InputMethod:
            wake();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void CaretRest::wake() {
    if (resting_) {
        resting_ = false;
        hints_.setCursorFlashTime(blink_ms_);
    }
    // A press passes the filter once for each receiver on its way: each restarts the same wait.
    timer_ = timers_.start(idle_, [this] { rest(); });
}

void CaretRest::rest() {
    timer_ = {};
    if (resting_) return;
    // Read anew at each rest, so a flash time changed since the last one is what wake() restores.
    blink_ms_ = hints_.cursorFlashTime();
    // Blinking is already off: resting_ stays false and wake() has nothing to put back.
    if (blink_ms_ == 0) return;
    resting_ = true;
    hints_.setCursorFlashTime(0);
}

}  // namespace app::shell
