#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "framework/subscription.h"
#include "ui_kit/read_only_property_map.h"

namespace ui_kit {

// QML's view of the component kit's theme: the applied configuration's colours by kit colour key
// (`Kit.colors["button.background"]`), fonts, radii and the size scale. Follows every mode change.
class KitSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY themeChanged)
    Q_PROPERTY(QString themeName READ theme_name NOTIFY themeChanged)
    Q_PROPERTY(qreal fontSize READ font_size NOTIFY themeChanged)
    Q_PROPERTY(QString fontFamily READ font_family NOTIFY themeChanged)
    Q_PROPERTY(qreal monoFontSize READ mono_font_size NOTIFY themeChanged)
    Q_PROPERTY(QString monoFontFamily READ mono_font_family NOTIFY themeChanged)
    Q_PROPERTY(qreal radius READ radius NOTIFY themeChanged)
    Q_PROPERTY(qreal radiusLg READ radius_lg NOTIFY themeChanged)
    Q_PROPERTY(bool shadow READ shadow NOTIFY themeChanged)
    // A map whose keys hold dots, so it is handed out untyped: QML tooling cannot know its keys anyway.
    Q_PROPERTY(QVariant colors READ colors CONSTANT)
public:
    // The kit's size value, shared by its controls.
    enum Size { XSmall, Small, Medium, Large };
    Q_ENUM(Size)

    explicit KitSingleton(QObject* parent = nullptr);
    static KitSingleton* create(QQmlEngine* engine, QJSEngine* script_engine);

    // `n` times the theme's base text size, in pixels.
    Q_INVOKABLE qreal rem(qreal n) const;
    Q_INVOKABLE qreal controlHeight(int size) const;
    Q_INVOKABLE qreal textSize(int size) const;
    Q_INVOKABLE qreal paddingX(int size) const;
    Q_INVOKABLE qreal iconSize(int size) const;
    // The family to draw `text` in: the colour emoji font's for a text of emoji only, else fontFamily.
    Q_INVOKABLE QString fontFor(const QString& text) const;
    // The focus ring's colour on `surface` (what the ring is drawn on): the theme's ring colour, or the
    // foreground or background where that would not stand out from it. Round elements that mark a
    // selection in `selection` (not transparent), one that stands out from that as well.
    Q_INVOKABLE QColor ringOn(const QColor& surface, const QColor& selection = Qt::transparent) const;

    [[nodiscard]] bool dark() const;
    [[nodiscard]] QString theme_name() const;
    [[nodiscard]] qreal font_size() const;
    [[nodiscard]] QString font_family() const;
    [[nodiscard]] qreal mono_font_size() const;
    [[nodiscard]] QString mono_font_family() const;
    [[nodiscard]] qreal radius() const;
    [[nodiscard]] qreal radius_lg() const;
    [[nodiscard]] bool shadow() const;
    [[nodiscard]] QVariant colors() const { return QVariant::fromValue<QObject*>(colors_); }

signals:
    void themeChanged();

private:
    void refresh();

    ReadOnlyPropertyMap* colors_;
    framework::Subscription kit_changes_;
};

}  // namespace ui_kit
