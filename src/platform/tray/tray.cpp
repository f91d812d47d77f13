/*
 * Connects a tray facility to the program: icon and labels go in, and the facility's menu choices
 * and clicks come out as TrayEvents. Creation decodes the image, then hands over the callbacks,
 * and yields a handle only if both steps succeed. The handle owns the facility from then on.
 */
#include "platform/tray/tray.h"

#include "platform/log.h"

namespace platform::tray {

base::Result<std::unique_ptr<TrayHandle>> TrayHandle::create(std::unique_ptr<TrayFacility> facility,
                                                             const TrayLabels& labels,
                                                             std::function<void(TrayEvent)> on_event) {
    auto image = icon();
    if (!image) return std::unexpected(image.error());
    // Each of the two callbacks holds its own copy of on_event, so neither depends on this call's
    // arguments.
    auto on_menu = [on_event](MenuItem item) {
        on_event(item == MenuItem::Show ? TrayEvent::Show : TrayEvent::Quit);
    };
    // Only a released left button shows the window; the right button opens the menu by itself.
    auto on_icon = [on_event](IconClick click) {
        if (click == IconClick::LeftRelease) on_event(TrayEvent::Show);
    };
    if (auto created = facility->create(*image, labels, on_menu, on_icon); !created) {
        return std::unexpected(created.error());
    }
    // The constructor is private, which std::make_unique cannot reach.
    return std::unique_ptr<TrayHandle>(new TrayHandle(std::move(facility)));
}

void TrayHandle::set_tooltip(const TrayLabels& labels) {
    // Set first and without a result, so a refused tooltip cannot hold back the menu texts.
    facility_->set_item_texts(labels.show, labels.quit);
    if (auto set = facility_->set_tooltip(labels.tooltip); !set) {
        platform::log::warn("platform::tray::platform", "could not update the tray tooltip",
                            {{"error", set.error().display()}});
    }
}

}  // namespace platform::tray
