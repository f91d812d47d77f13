#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QPalette>
#include <QString>
#include <memory>

#include "framework/entity.h"

namespace ui_kit {

// Whether the desktop asks for dark windows. Notifies when that changes, so the Shell can follow it.
class SystemAppearance : public framework::Entity {
    Q_OBJECT
public:
    using framework::Entity::Entity;
    [[nodiscard]] virtual bool is_dark() const = 0;
};

// A palette whose window colour is darker than middle grey counts as dark.
bool palette_is_dark(const QPalette& palette);

// The desktop portal's "color-scheme" setting, followed through its SettingChanged signal. "No
// preference" falls back to the lightness of the application palette met at start.
class PortalAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.portal.Desktop";

    // Reads the setting once; nothing when no portal answers with it.
    static std::unique_ptr<PortalAppearance> connect(QDBusConnection bus, bool fallback_dark,
                                                     const QString& service = QString::fromLatin1(kService));

    [[nodiscard]] bool is_dark() const override;

private:
    PortalAppearance(QDBusConnection bus, bool fallback_dark, unsigned scheme);
    Q_SLOT void on_setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value);

    QDBusConnection bus_;
    bool fallback_dark_;
    unsigned scheme_;
};

// The portal's "enable-animations" setting of the desktop interface, followed through SettingChanged and
// handed to the kit's reduced-motion flag. Animations stay on when the portal does not say.
class PortalAnimations final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kService = PortalAppearance::kService;

    static std::unique_ptr<PortalAnimations> follow(QDBusConnection bus,
                                                    const QString& service = QString::fromLatin1(kService));

private:
    explicit PortalAnimations(QDBusConnection bus) : bus_(std::move(bus)) {}
    Q_SLOT void on_setting_changed(const QString& name_space, const QString& key, const QDBusVariant& value);

    QDBusConnection bus_;
};

// Without a portal: the application palette's lightness, as met when it was made (the kit later sets the
// application palette itself, so it cannot be asked again).
class PaletteAppearance final : public SystemAppearance {
    Q_OBJECT
public:
    explicit PaletteAppearance(bool dark) : dark_(dark) {}
    [[nodiscard]] bool is_dark() const override { return dark_; }

private:
    bool dark_;
};

// The portal when the session bus has one, else the palette. Made before the kit's first theme is applied.
std::unique_ptr<SystemAppearance> connect_system_appearance();

}  // namespace ui_kit
