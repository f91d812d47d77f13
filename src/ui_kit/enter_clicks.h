#pragma once

#include <QObject>

namespace ui_kit {

// Makes Enter and Return click the focused button, as Space does: Qt Quick's buttons answer Space alone.
// Seen before the window hands the key on, so every button of every window gets it, the kit's and the
// features' own (any AbstractButton: menu entries, chips, rail and column rows).
class EnterClicks final : public QObject {
    Q_OBJECT
public:
    // Once per application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace ui_kit
