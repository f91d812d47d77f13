/*
 * The desktop's tray icon and its two-item menu are built here on QSystemTrayIcon. Menu choices
 * arrive through the actions' signals, and clicks through two routes: the icon's activated signal
 * and an event filter on the whole application, both ending in the same click callback. Until
 * creation has succeeded there are no items or icon, so later text changes do nothing and a
 * tooltip change returns an error.
 */
#include <QCoreApplication>
#include <QMenu>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>

#include "platform/tray/icon_buttons.h"
#include "platform/tray/tray.h"

namespace platform::tray {
namespace {

class QtTrayFacility final : public TrayFacility {
public:
    base::Result<void> create(const QImage& image, const TrayLabels& labels,
                              std::function<void(MenuItem)> on_menu,
                              std::function<void(IconClick)> on_icon) override {
        // Checked before anything is built, so a refusal leaves all members null.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return std::unexpected(base::Error("the desktop has no system tray"));
        menu_ = std::make_unique<QMenu>();
        show_ = menu_->addAction(labels.show);
        menu_->addSeparator();
        quit_ = menu_->addAction(labels.quit);
        // The menu is the context object of both connections, so they end when it is destroyed.
        QObject::connect(show_, &QAction::triggered, menu_.get(), [on_menu] { on_menu(MenuItem::Show); });
        QObject::connect(quit_, &QAction::triggered, menu_.get(), [on_menu] { on_menu(MenuItem::Quit); });
        icon_ = std::make_unique<QSystemTrayIcon>(QIcon(QPixmap::fromImage(image)));
        icon_->setToolTip(labels.tooltip);
        // The icon does not take ownership of the menu; menu_ keeps it alive.
        icon_->setContextMenu(menu_.get());
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                         [on_icon](QSystemTrayIcon::ActivationReason reason) {
                             switch (reason) {
                                 // Where the filter installed below sees the icon's left press, it
                                 // holds it back and reports the release itself, so one click is
                                 // not reported twice.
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
                                 // A reason Qt cannot name counts as a right click, which shows
                                 // nothing by itself.
                                 case QSystemTrayIcon::Unknown:
                                     on_icon(IconClick::Right);
                                     break;
                             }
                         });
        // Before the icon exists on screen: its first press already goes through the filter.
        if (auto* application = QCoreApplication::instance()) {
            // Qt's icon window is of a private class that cannot be named in a cast, so it is told
            // by its class name; the match is exact and would miss a subclass.
            const auto is_icon = [](const QObject* watched) {
                return std::strcmp(watched->metaObject()->className(), "QSystemTrayIconSys") == 0;
            };
            // The menu is the filter's parent, so the filter goes with the menu it opens, and Qt
            // drops a destroyed filter from the application.
            application->installEventFilter(new IconButtons(menu_.get(), is_icon, on_icon, menu_.get()));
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
    // Declared before icon_, so on destruction the icon goes first, while the menu it points to
    // still exists.
    std::unique_ptr<QMenu> menu_;
    // Both actions belong to the menu, which deletes them.
    QAction* show_ = nullptr;
    QAction* quit_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace

std::unique_ptr<TrayFacility> system_tray_facility() {
    return std::make_unique<QtTrayFacility>();
}

}  // namespace platform::tray
