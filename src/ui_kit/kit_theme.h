#pragma once

#include <QPalette>
#include <memory>

#include "framework/entity.h"
#include "ui_kit/kit_theme_config.h"
#include "ui_kit/system_appearance.h"

namespace ui_kit {

// The component kit's theme, one application global from the kit's initialisation on: a light and a
// dark configuration, the current mode and the configuration last applied. Applying one also sets the
// application palette, so stock Qt controls agree with ours, and asks every window to redraw.
class KitTheme final : public framework::Entity {
    Q_OBJECT
public:
    explicit KitTheme(std::unique_ptr<SystemAppearance> system);

    // Makes the global with the kit's default configurations, light mode, nothing applied yet.
    static void init(std::unique_ptr<SystemAppearance> system);
    // The global; ends the process when the kit was never initialised.
    static KitTheme& get();

    // Takes both configurations; `force` re-applies the current mode's at once, else the shown colours
    // stay until the next mode change. Windows redraw either way.
    void replace_configs(std::shared_ptr<const KitThemeConfig> light,
                         std::shared_ptr<const KitThemeConfig> dark, bool force);
    void change_mode(KitMode mode);
    // Dark when the system appearance is dark, else light (Qt 6.4 gives windows no appearance of their own).
    void follow_system();

    [[nodiscard]] bool is_dark() const { return mode_ == KitMode::Dark; }
    [[nodiscard]] KitMode mode() const { return mode_; }
    [[nodiscard]] const KitThemeConfig& applied() const { return *applied_; }
    [[nodiscard]] const KitThemeConfig& config(KitMode mode) const;
    [[nodiscard]] SystemAppearance& system_appearance() const { return *system_; }

private:
    void apply(std::shared_ptr<const KitThemeConfig> config);

    std::unique_ptr<SystemAppearance> system_;
    std::shared_ptr<const KitThemeConfig> light_;
    std::shared_ptr<const KitThemeConfig> dark_;
    std::shared_ptr<const KitThemeConfig> applied_;
    KitMode mode_ = KitMode::Light;
};

// The Qt palette that matches a configuration, for the stock controls.
QPalette kit_palette(const KitThemeConfig& config);

}  // namespace ui_kit
