#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

#include "platform/tray/tray.h"

class QMenu;

namespace platform::tray {

// Watches the presses that reach Qt's icon in an XEmbed tray (`is_icon` tells its window among every object
// of the application) and mends what the icon does with the buttons:
// - It takes the left button's press as the click; a click is a release. The press is kept from the icon
//   and the release reported instead.
// - It opens its menu at the pointer, where Qt moves a menu that would leave the screen under the pointer
//   itself; beside a tray at the screen's top right a second press then landed on the first item. The
//   menu opens here, beside the pointer (menu_place).
// - A second press of the right button within the double-click time reaches the icon as a double click
//   alone, which it drops, so a right click soon after the last opened no menu. Here it opens the menu too.
// - A window hidden a moment ago (closed to the tray) keeps Qt's focus until Qt takes in, about a tenth of
//   a second later, that the application lost it; that deactivation closes every open menu. A right press
//   meanwhile opens the menu once the focus has changed.
class IconButtons final : public QObject {
public:
    IconButtons(QMenu* menu, std::function<bool(const QObject*)> is_icon,
                std::function<void(IconClick)> on_icon, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open_menu(QPoint pointer);

    QMenu* menu_;
    std::function<bool(const QObject*)> is_icon_;
    std::function<void(IconClick)> on_icon_;
};

}  // namespace platform::tray
