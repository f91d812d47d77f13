#include "feature_messages/tab_interceptor.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace feature_messages {

TabInterceptor::TabInterceptor(std::function<bool()> on_tab, QObject* parent)
    : QObject(parent), on_tab_(std::move(on_tab)) {
    if (auto* app = QCoreApplication::instance()) app->installEventFilter(this);
}

TabInterceptor::~TabInterceptor() {
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool TabInterceptor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto& press = static_cast<const QKeyEvent&>(*event);
    if (press.key() != Qt::Key_Tab || press.modifiers() != Qt::NoModifier) return false;
    return decide(press);
}

bool TabInterceptor::decide(const QKeyEvent& press) {
    // The same event object with the same time stamp is the same press on its way to the next receiver.
    if (&press == last_press_ && press.timestamp() == last_timestamp_) {
        return last_answer_;
    }
    last_press_ = &press;
    last_timestamp_ = press.timestamp();
    last_answer_ = on_tab_ && on_tab_();
    return last_answer_;
}

}  // namespace feature_messages
