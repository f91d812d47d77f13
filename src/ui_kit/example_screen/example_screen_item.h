#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QQuickPaintedItem>
#include <QString>

#include <array>

#include "framework/subscription.h"
#include "ui_kit/example_screen/example_screen.h"

namespace ui_kit::example_screen {

// QML's ExampleScreen: the picture of `seedText` (hashed with FNV-1a) in `kind`, clipped to its rounded
// corners with a smooth edge. Paints again only when an input, its size or the palette changes.
class ExampleScreenItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ExampleScreen)
    Q_PROPERTY(QString seedText READ seed_text WRITE set_seed_text NOTIFY seedTextChanged)
    Q_PROPERTY(int kind READ kind WRITE set_kind NOTIFY kindChanged)
    Q_PROPERTY(qreal radius READ radius WRITE set_radius NOTIFY radiusChanged)
    // Bit 1 of the seed text's hash, for views that let the text choose between the first two kinds.
    Q_PROPERTY(int hashVariant READ hash_variant NOTIFY seedTextChanged)
public:
    explicit ExampleScreenItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

    [[nodiscard]] QString seed_text() const { return seed_text_; }
    void set_seed_text(const QString& text);
    [[nodiscard]] int kind() const { return static_cast<int>(screen_.kind); }
    void set_kind(int kind);
    [[nodiscard]] qreal radius() const { return screen_.radius; }
    void set_radius(qreal radius);
    [[nodiscard]] int hash_variant() const;
    [[nodiscard]] const ExampleScreen& screen() const { return screen_; }
    // How many times the picture was painted, for the tests of its repaints.
    [[nodiscard]] int paints() const { return paints_; }

signals:
    void seedTextChanged();
    void kindChanged();
    void radiusChanged();

private:
    using Colours = std::array<QColor, 9>;  // by Role
    static Colours palette_colours();
    void on_palette();

    QString seed_text_;
    ExampleScreen screen_;
    Colours colours_;
    framework::Subscriptions palette_;
    int paints_ = 0;
};

}  // namespace ui_kit::example_screen
