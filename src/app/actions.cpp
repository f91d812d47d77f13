/*
 * Routes named actions to the callbacks registered for them. A focused item becomes a list of
 * object names from that item up to its root, and both dispatch and the context check search this
 * list, so an element id here is an item's objectName. Callbacks sit in two maps, which must be
 * filled before an action can reach them. The event filter works from the constant binding table
 * and shares no state with the dispatcher.
 */
#include "app/actions.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <QQuickItem>

#include "framework/update.h"

namespace app {

std::string_view context_element(std::string_view context) {
    if (context == "Navigation") return "navigation";
    if (context == "Shell") return "shell";
    return {};
}

Actions::Actions(QObject* parent) : QObject(parent) {
    setObjectName("actions");
}

void Actions::add_listener(std::string_view element_id, std::string_view action,
                           std::function<void()> listener) {
    // Registering the same element and action again replaces the earlier listener.
    listeners_[{std::string(element_id), std::string(action)}] = std::move(listener);
}

void Actions::set_handler(std::string_view action, std::function<void()> handler) {
    handlers_[std::string(action)] = std::move(handler);
}

std::vector<std::string> Actions::focus_path(const QQuickItem* focus) {
    std::vector<std::string> path;
    // Unnamed items are skipped, not a stop. A null focus gives an empty path, so dispatch then
    // goes straight to the handlers.
    for (const QQuickItem* item = focus; item != nullptr; item = item->parentItem()) {
        if (!item->objectName().isEmpty()) path.push_back(item->objectName().toStdString());
    }
    return path;
}

bool Actions::dispatch(std::string_view action, const std::vector<std::string>& path) {
    for (const auto& element : path) {
        const auto it = listeners_.find(std::pair{element, std::string(action)});
        if (it != listeners_.end()) {
            framework::update(it->second);
            return true;
        }
    }
    const auto handler = handlers_.find(action);
    if (handler == handlers_.end()) return false;
    framework::update(handler->second);
    return true;
}

bool Actions::dispatch(const QString& action, QQuickItem* focus) {
    return dispatch(action.toStdString(), focus_path(focus));
}

bool Actions::inContext(const QString& context, QQuickItem* focus) const {
    const auto element = context_element(context.toStdString());
    // No element means an empty or an unknown context: "" holds everywhere, while an unknown name
    // such as "Foo" holds nowhere.
    if (element.empty()) return context.isEmpty();
    const auto path = focus_path(focus);
    return std::ranges::find(path, element) != path.end();
}

QVariantList Actions::bindings() const {
    QVariantList list;
    for (const auto& binding : kKeyBindings) {
        list.append(
            QVariantMap{{"sequence", QString::fromUtf8(binding.sequence.data(), binding.sequence.size())},
                        {"action", QString::fromUtf8(binding.action.data(), binding.action.size())},
                        {"context", QString::fromUtf8(binding.context.data(), binding.context.size())}});
    }
    return list;
}

bool BindingsOverTextFields::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence pressed(key->keyCombination());
    for (const auto& binding : kKeyBindings) {
        // Bindings with a context, such as Escape, stay with the focused item.
        if (!binding.context.empty()) continue;
        if (pressed == QKeySequence(QString::fromUtf8(binding.sequence.data(), binding.sequence.size()))) {
            event->ignore();  // not overridden: the window's shortcut takes the key
            // Stopping the event here keeps the text field from accepting it and so claiming the
            // key.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace app
