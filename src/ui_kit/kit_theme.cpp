/*
 * Holds the light and dark configurations and switches the program between them. Mode changes and
 * forced replacements end in apply(), which stores the configuration, sets the Qt palette,
 * notifies observers and asks windows to redraw. After an unforced replacement applied_ lags
 * behind light_ and dark_, and shared ownership keeps that older configuration alive.
 * kit_palette() maps the kit's colour keys to Qt's palette roles.
 */
#include "ui_kit/kit_theme.h"

#include <QGuiApplication>
#include <QWindow>

#include "framework/globals.h"

namespace ui_kit {
namespace {

void redraw_windows() {
    // requestUpdate() only schedules a repaint, so asking several times before the next frame
    // costs little.
    for (QWindow* window : QGuiApplication::topLevelWindows()) window->requestUpdate();
}

}  // namespace

KitTheme::KitTheme(std::unique_ptr<SystemAppearance> system)
    : system_(std::move(system)),
      light_(std::make_shared<const KitThemeConfig>(KitThemeConfig::defaults(KitMode::Light))),
      dark_(std::make_shared<const KitThemeConfig>(KitThemeConfig::defaults(KitMode::Dark))),
      applied_(light_) {}

void KitTheme::init(std::unique_ptr<SystemAppearance> system) {
    framework::set_global(std::make_shared<KitTheme>(std::move(system)));
}

KitTheme& KitTheme::get() {
    return framework::global<KitTheme>("the component kit is initialised before its theme is used");
}

const KitThemeConfig& KitTheme::config(KitMode mode) const {
    return mode == KitMode::Light ? *light_ : *dark_;
}

// Neither pointer may be null, because config() and applied() dereference them unchecked.
void KitTheme::replace_configs(std::shared_ptr<const KitThemeConfig> light,
                               std::shared_ptr<const KitThemeConfig> dark, bool force) {
    light_ = std::move(light);
    dark_ = std::move(dark);
    if (force) {
        apply(mode_ == KitMode::Light ? light_ : dark_);
    } else {
        redraw_windows();
    }
}

void KitTheme::change_mode(KitMode mode) {
    // Set before apply() so that observers asking is_dark() get the new mode.
    mode_ = mode;
    apply(mode == KitMode::Light ? light_ : dark_);
}

// Reads the system appearance once per call; it sets up no tracking of later changes.
void KitTheme::follow_system() {
    change_mode(system_->is_dark() ? KitMode::Dark : KitMode::Light);
}

void KitTheme::apply(std::shared_ptr<const KitThemeConfig> config) {
    // Stored first, since the palette below is built from it and observers read it through
    // applied(). The earlier configuration may be freed here, so a reference from applied() must
    // not be kept across this.
    applied_ = std::move(config);
    QGuiApplication::setPalette(kit_palette(*applied_));
    notify();
    redraw_windows();
}

QPalette kit_palette(const KitThemeConfig& config) {
    // color() ends the process on an unknown key, so each key used below must be in the kit's
    // table.
    const auto c = [&config](std::string_view key) { return config.color(key); };
    QPalette palette;
    palette.setColor(QPalette::Window, c("background"));
    palette.setColor(QPalette::WindowText, c("foreground"));
    palette.setColor(QPalette::Base, c("background"));
    palette.setColor(QPalette::AlternateBase, c("muted.background"));
    palette.setColor(QPalette::Text, c("foreground"));
    palette.setColor(QPalette::PlaceholderText, c("muted.foreground"));
    palette.setColor(QPalette::Button, c("button.background"));
    palette.setColor(QPalette::ButtonText, c("button.foreground"));
    palette.setColor(QPalette::BrightText, c("danger.foreground"));
    palette.setColor(QPalette::Highlight, c("primary.background"));
    palette.setColor(QPalette::HighlightedText, c("primary.foreground"));
    palette.setColor(QPalette::ToolTipBase, c("popover.background"));
    palette.setColor(QPalette::ToolTipText, c("popover.foreground"));
    palette.setColor(QPalette::Link, c("info.background"));
    palette.setColor(QPalette::LinkVisited, c("info.background"));
    palette.setColor(QPalette::Light, c("secondary.hover.background"));
    palette.setColor(QPalette::Midlight, c("border"));
    palette.setColor(QPalette::Mid, c("input.border"));
    palette.setColor(QPalette::Dark, c("scrollbar.thumb.background"));
    palette.setColor(QPalette::Shadow, c("overlay"));
    // setColor() without a group sets all the groups, so the disabled colours have to be written
    // afterwards.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, c("muted.foreground"));
    }
    return palette;
}

}  // namespace ui_kit
