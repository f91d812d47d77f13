#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <QImage>
#include <QString>

#include "base/error.h"

namespace platform::tray {

enum class TrayEvent : std::uint8_t { Show = 0, Quit = 1 };

// The tray's texts in the active language; the tooltip is the product's name in every language.
struct TrayLabels {
    QString tooltip;
    QString show;
    QString quit;
};

enum class MenuItem : std::uint8_t { Show, Quit };
// What the pointer did on the icon, as far as the program tells events apart.
enum class IconClick : std::uint8_t { LeftRelease, Right, Middle, Double };

// A tray icon with a native menu: Show, a separator, Quit; the menu opens on a right click.
class TrayFacility {
public:
    virtual ~TrayFacility() = default;
    virtual base::Result<void> create(const QImage& icon, const TrayLabels& labels,
                                      std::function<void(MenuItem)> on_menu,
                                      std::function<void(IconClick)> on_icon) = 0;
    virtual void set_item_texts(const QString& show, const QString& quit) = 0;
    virtual base::Result<void> set_tooltip(const QString& tooltip) = 0;
};

// The facility of the desktop's system tray; creating it fails when the desktop has none.
std::unique_ptr<TrayFacility> system_tray_facility();

// The embedded icon, 32 × 32 RGBA.
base::Result<QImage> icon();

// The program's tray icon: the facility's menu choices and clicks become TrayEvents.
class TrayHandle {
public:
    // `on_event` may be called from the facility's own callbacks, on the main thread.
    static base::Result<std::unique_ptr<TrayHandle>> create(std::unique_ptr<TrayFacility> facility,
                                                            const TrayLabels& labels,
                                                            std::function<void(TrayEvent)> on_event);
    // New menu texts, then the tooltip; a refused tooltip is logged and the new texts stay.
    void set_tooltip(const TrayLabels& labels);

private:
    explicit TrayHandle(std::unique_ptr<TrayFacility> facility) : facility_(std::move(facility)) {}
    std::unique_ptr<TrayFacility> facility_;
};

}  // namespace platform::tray
