/*
 * Reads two desktop settings from the portal over D-Bus, the colour scheme and whether animations
 * run, with one blocking call each, and then follows both through the SettingChanged signal.
 * Replies and signals pass through the same unwrapping and type check, so a value that cannot be
 * read changes nothing. The scheme is kept in an entity that notifies its observers, while the
 * animations value goes straight to the motion flag, negated. Without a usable scheme from the
 * portal, the palette's lightness decides instead.
 */
#include "ui_kit/system_appearance.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>

#include "framework/update.h"
#include "ui_kit/motion.h"

namespace ui_kit {
namespace {

const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
// The read blocks its caller, so a portal that hangs costs up to a second for each setting read.
constexpr int kReadTimeoutMs = 1000;

// The portal's values: 0 no preference, 1 prefers dark, 2 prefers light.
constexpr unsigned kPrefersDark = 1;
constexpr unsigned kNoPreference = 0;

const QString kInterfaceNamespace = QStringLiteral("org.gnome.desktop.interface");
const QString kAnimationsKey = QStringLiteral("enable-animations");

// Older portals wrap the value in one more variant than newer ones.
QVariant unwrapped(QVariant value) {
    // A loop, so the number of wrappers does not matter: a variant in a variant around 1 gives 1
    // after two passes.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = qvariant_cast<QDBusVariant>(value).variant();
    }
    return value;
}

std::optional<unsigned> scheme_value(const QVariant& wrapped) {
    const QVariant value = unwrapped(wrapped);
    bool ok = false;
    // Takes whatever converts to an unsigned number; anything else clears `ok` and counts as no
    // answer.
    const unsigned scheme = value.toUInt(&ok);
    if (!ok) return std::nullopt;
    return scheme;
}

std::optional<bool> animations_value(const QVariant& wrapped) {
    const QVariant value = unwrapped(wrapped);
    // Stricter than scheme_value: a number such as 1 is refused, not converted to true.
    if (value.userType() != QMetaType::Bool) return std::nullopt;
    return value.toBool();
}

// One setting of the portal, or nothing when it does not answer.
std::optional<QVariant> read_setting(QDBusConnection& bus, const QString& service, const QString& name_space,
                                     const QString& key) {
    auto call = QDBusMessage::createMethodCall(service, kPath, kInterface, QStringLiteral("Read"));
    call << name_space << key;
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReadTimeoutMs);
    // A timeout comes back as an error message, and the emptiness test guards constFirst below.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
    return reply.arguments().constFirst();
}

}  // namespace

bool palette_is_dark(const QPalette& palette) {
    // Lightness runs from 0 to 1 and exactly 0.5 is light: grey 127 (0.498) is dark, grey 128
    // (0.502) is not.
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

std::unique_ptr<PortalAppearance> PortalAppearance::connect(QDBusConnection bus, bool fallback_dark,
                                                            const QString& service) {
    if (!bus.isConnected()) return nullptr;
    const auto answer = read_setting(bus, service, kNamespace, kKey);
    if (!answer) return nullptr;
    const auto scheme = scheme_value(*answer);
    if (!scheme) return nullptr;
    auto appearance = std::unique_ptr<PortalAppearance>(new PortalAppearance(bus, fallback_dark, *scheme));
    // The slot is matched by its text at run time, so its parameter types must stay in step with
    // the declaration in the header.
    bus.connect(service, kPath, kInterface, QStringLiteral("SettingChanged"), appearance.get(),
                SLOT(on_setting_changed(QString, QString, QDBusVariant)));
    return appearance;
}

PortalAppearance::PortalAppearance(QDBusConnection bus, bool fallback_dark, unsigned scheme)
    : bus_(std::move(bus)), fallback_dark_(fallback_dark), scheme_(scheme) {}

bool PortalAppearance::is_dark() const {
    // Any value other than the three known ones falls through to the next line and counts as
    // light.
    if (scheme_ == kNoPreference) return fallback_dark_;
    return scheme_ == kPrefersDark;
}

void PortalAppearance::on_setting_changed(const QString& name_space, const QString& key,
                                          const QDBusVariant& value) {
    // The signal carries changes of other settings too.
    if (name_space != kNamespace || key != kKey) return;
    const auto scheme = scheme_value(value.variant());
    // The raw values are compared, so going from 0 to 1 notifies even where the fallback was
    // already dark.
    if (!scheme || *scheme == scheme_) return;
    framework::update([&] {
        // Stored before notify(), so an observer that asks is_dark() gets the new answer.
        scheme_ = *scheme;
        notify();
    });
}

// Null only when the bus is not connected. A missing answer leaves the motion flag as it was and
// still subscribes, so a later change is picked up for as long as the caller keeps the returned
// object.
std::unique_ptr<PortalAnimations> PortalAnimations::follow(QDBusConnection bus, const QString& service) {
    if (!bus.isConnected()) return nullptr;
    if (const auto answer = read_setting(bus, service, kInterfaceNamespace, kAnimationsKey)) {
        if (const auto enabled = animations_value(*answer)) motion::set_reduced_motion(!*enabled);
    }
    auto animations = std::unique_ptr<PortalAnimations>(new PortalAnimations(bus));
    bus.connect(service, kPath, kInterface, QStringLiteral("SettingChanged"), animations.get(),
                SLOT(on_setting_changed(QString, QString, QDBusVariant)));
    return animations;
}

void PortalAnimations::on_setting_changed(const QString& name_space, const QString& key,
                                          const QDBusVariant& value) {
    if (name_space != kInterfaceNamespace || key != kAnimationsKey) return;
    if (const auto enabled = animations_value(value.variant())) motion::set_reduced_motion(!*enabled);
}

std::unique_ptr<SystemAppearance> connect_system_appearance() {
    // Read first because it serves both ways: as the portal's fallback for "no preference" and as
    // the whole answer without a portal.
    const bool palette_dark = palette_is_dark(QGuiApplication::palette());
    if (auto portal = PortalAppearance::connect(QDBusConnection::sessionBus(), palette_dark)) return portal;
    return std::make_unique<PaletteAppearance>(palette_dark);
}

}  // namespace ui_kit
