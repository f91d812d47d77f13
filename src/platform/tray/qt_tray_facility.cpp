#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWindow>

#include <cstring>

#include "platform/tray/tray.h"

namespace platform::tray {
namespace {

// What Qt's icon in an XEmbed tray does with the buttons, mended where it loses a click:
// - It takes the left button's press as the click; a click is a release. The press is kept from the icon
//   and the release reported instead.
// - A second press of the right button within the double-click time reaches the icon as a double click
//   alone, which it drops, so a right click soon after the last opened no menu. It opens the menu here.
// - A window hidden a moment ago (closed to the tray) keeps Qt's focus until Qt takes in, about a tenth of
//   a second later, that the application lost it; that deactivation closes every open menu. A right press
//   meanwhile opens the menu once it has come.
class IconButtons final : public QObject {
public:
    IconButtons(QMenu* menu, std::function<void(IconClick)> on_icon, QObject* parent)
        : QObject(parent), menu_(menu), on_icon_(std::move(on_icon)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const auto type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        if (std::strcmp(watched->metaObject()->className(), "QSystemTrayIconSys") != 0) return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton && type != QEvent::MouseButtonRelease) {
            const QPoint at = mouse->globalPosition().toPoint();
            const QWindow* focus = QGuiApplication::focusWindow();
            if (focus != nullptr && !focus->isVisible()) {
                // Queued: the deactivation closes menus after the focus has changed.
                QObject::connect(
                    qGuiApp, &QGuiApplication::focusWindowChanged, menu_,
                    [menu = menu_, at] { menu->popup(at); },
                    static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
            } else if (type == QEvent::MouseButtonPress) {
                return false;  // the icon opens the menu itself
            } else {
                menu_->popup(at);
            }
            on_icon_(IconClick::Right);
            return true;
        }
        if (mouse->button() != Qt::LeftButton) return false;
        if (type == QEvent::MouseButtonRelease) on_icon_(IconClick::LeftRelease);
        return type != QEvent::MouseButtonDblClick;
    }

private:
    QMenu* menu_;
    std::function<void(IconClick)> on_icon_;
};

class QtTrayFacility final : public TrayFacility {
public:
    base::Result<void> create(const QImage& image, const TrayLabels& labels,
                              std::function<void(MenuItem)> on_menu,
                              std::function<void(IconClick)> on_icon) override {
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return std::unexpected(base::Error("the desktop has no system tray"));
        menu_ = std::make_unique<QMenu>();
        show_ = menu_->addAction(labels.show);
        menu_->addSeparator();
        quit_ = menu_->addAction(labels.quit);
        QObject::connect(show_, &QAction::triggered, menu_.get(), [on_menu] { on_menu(MenuItem::Show); });
        QObject::connect(quit_, &QAction::triggered, menu_.get(), [on_menu] { on_menu(MenuItem::Quit); });
        icon_ = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(image)));
        icon_->setToolTip(labels.tooltip);
        icon_->setContextMenu(menu_.get());
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                         [on_icon](QSystemTrayIcon::ActivationReason reason) {
                             switch (reason) {
                                 case QSystemTrayIcon::Trigger:
                                     on_icon(IconClick::LeftRelease);
                                     break;
                                 case QSystemTrayIcon::DoubleClick:
                                     on_icon(IconClick::Double);
                                     break;
                                 case QSystemTrayIcon::MiddleClick:
                                     on_icon(IconClick::Middle);
                                     break;
                                 case QSystemTrayIcon::Context:
                                 case QSystemTrayIcon::Unknown:
                                     on_icon(IconClick::Right);
                                     break;
                             }
                         });
        // Before the icon exists on screen: its first press already goes through the filter.
        if (auto* application = QCoreApplication::instance()) {
            application->installEventFilter(new IconButtons(menu_.get(), on_icon, menu_.get()));
        }
        icon_->show();
        return {};
    }
    void set_item_texts(const QString& show, const QString& quit) override {
        if (show_) show_->setText(show);
        if (quit_) quit_->setText(quit);
    }
    base::Result<void> set_tooltip(const QString& tooltip) override {
        if (!icon_) return std::unexpected(base::Error("the tray icon does not exist"));
        icon_->setToolTip(tooltip);
        return {};
    }

private:
    std::unique_ptr<QMenu> menu_;
    QAction* show_ = nullptr;
    QAction* quit_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

std::unique_ptr<TrayFacility> system_tray_facility() {
    return std::make_unique<QtTrayFacility>();
}

}  // namespace platform::tray
