#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <QtQml/qqml.h>
#include <QObject>
#include <QQuickItem>
#include <QVariantList>

namespace app {

// One named command of the program; every action carries no data.
struct ActionInfo {
    std::string_view name;
    std::string_view documentation;  // empty for most
};

inline constexpr ActionInfo kActions[] = {
    {"tavix::ToggleHud", ""},
    {"tavix::Quit", ""},
    {"tavix::OpenPalette", "The command palette: go to a server, a channel or a room, or do something."},
    {"tavix::CloseNavigation", "Closes the Column a narrow window shows over the Center."},
    {"tavix::OpenSettings", ""},
    {"tavix::About", "The app menu's About: the settings page shows the version."},
    {"tavix::Minimize", ""},
    {"tavix::Zoom", ""},
    {"tavix::Hide", ""},
    {"tavix::HideOthers", ""},
    {"tavix::ShowAll", ""},
};

// A key binding: the keystroke in the program's notation, Qt's sequence, the action and the
// key context it needs (empty: anywhere in the window).
struct KeyBinding {
    std::string_view keystroke;
    std::string_view sequence;
    std::string_view action;
    std::string_view context;
};

inline constexpr KeyBinding kKeyBindings[] = {
    {"f12", "F12", "tavix::ToggleHud", ""},
    {"ctrl-q", "Ctrl+Q", "tavix::Quit", ""},
    {"ctrl-k", "Ctrl+K", "tavix::OpenPalette", ""},
    {"escape", "Escape", "tavix::CloseNavigation", "Navigation"},
};

// A key context is the focus scope of the element with this id.
std::string_view context_element(std::string_view context);

// Dispatches actions the way the window's keys and the registry ask: from the focused item
// up to the root, the first element (by id) with a listener for the action receives it;
// otherwise the application-wide handler; otherwise nothing happens. Not final: QML's registration
// derives from a type that can be made without arguments.
class Actions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the window makes it")
    Q_PROPERTY(QVariantList bindings READ bindings CONSTANT)
public:
    explicit Actions(QObject* parent = nullptr);

    void add_listener(std::string_view element_id, std::string_view action, std::function<void()> listener);
    void set_handler(std::string_view action, std::function<void()> handler);

    // The element ids from the focused item up to the root, in that order.
    static std::vector<std::string> focus_path(const QQuickItem* focus);
    // Whether the action reached a receiver.
    bool dispatch(std::string_view action, const std::vector<std::string>& path);

    Q_INVOKABLE bool dispatch(const QString& action, QQuickItem* focus);
    Q_INVOKABLE bool inContext(const QString& context, QQuickItem* focus) const;

    [[nodiscard]] QVariantList bindings() const;

private:
    std::map<std::pair<std::string, std::string>, std::function<void()>, std::less<>> listeners_;
    std::map<std::string, std::function<void()>, std::less<>> handlers_;
};

// Lets the window's context-free key bindings win over a focused text field's own use of
// the same keys (Ctrl+K deletes to the end of the line on X11). Install on the application.
class BindingsOverTextFields final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace app
