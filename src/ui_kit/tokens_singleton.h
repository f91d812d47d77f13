#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariant>

#include "framework/subscription.h"
#include "ui_kit/read_only_property_map.h"

namespace ui_kit {

// QML's view of the Tokens global: `Tokens.colors.surface1` (role keys in camelCase) is the active
// palette as QColor values, chosen as Tokens::colors chooses; durations in milliseconds, easings as
// `easing.bezierCurve` lists, radii, fonts and shadows as read.
class TokensSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Tokens)
    QML_SINGLETON
    Q_PROPERTY(QVariant colors READ colors_map NOTIFY colorsChanged)
    Q_PROPERTY(QVariant light READ light_map CONSTANT)
    Q_PROPERTY(QVariant dark READ dark_map CONSTANT)
    Q_PROPERTY(QVariant stage READ stage_map CONSTANT)
    Q_PROPERTY(bool stageMode READ stage_mode NOTIFY colorsChanged)
    // Maps by token name, untyped like the palettes: typed as maps, every key read would be an unknown
    // property to QML tooling.
    Q_PROPERTY(QVariant radii MEMBER radii_ CONSTANT)
    Q_PROPERTY(QVariant fonts MEMBER fonts_ CONSTANT)
    Q_PROPERTY(QVariant durations MEMBER durations_ CONSTANT)
    Q_PROPERTY(QVariant easings MEMBER easings_ CONSTANT)
    Q_PROPERTY(QVariant shadows MEMBER shadows_ CONSTANT)
public:
    // Ends the process when the theme was never installed.
    explicit TokensSingleton(QObject* parent = nullptr);
    static TokensSingleton* create(QQmlEngine* engine, QJSEngine* script_engine);

    // The palettes are maps filled at run time, handed out untyped for QML tooling's sake.
    [[nodiscard]] QVariant colors_map() const;
    [[nodiscard]] QVariant light_map() const { return QVariant::fromValue<QObject*>(light_); }
    [[nodiscard]] QVariant dark_map() const { return QVariant::fromValue<QObject*>(dark_); }
    [[nodiscard]] QVariant stage_map() const { return QVariant::fromValue<QObject*>(stage_); }
    [[nodiscard]] bool stage_mode() const;

signals:
    void colorsChanged();

private:
    ReadOnlyPropertyMap* light_;
    ReadOnlyPropertyMap* dark_;
    ReadOnlyPropertyMap* stage_;
    QVariant radii_;
    QVariant fonts_;
    QVariant durations_;
    QVariant easings_;
    QVariant shadows_;
    framework::Subscription tokens_changes_;
    framework::Subscription kit_changes_;
};

// "surface-1" → "surface1", "avatar-2-foreground" → "avatar2Foreground".
QString qml_role_name(std::string_view key);

}  // namespace ui_kit
