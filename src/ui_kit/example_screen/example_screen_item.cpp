/*
 * Paints the example picture as a Qt Quick item. The setters store the seed, kind and radius in
 * screen_ and, when a stored value really changes, emit their signal and ask for a repaint; paint
 * then builds the boxes anew from screen_ and the item's current size. Colours are kept as a copy
 * of the palette in colours_, refreshed by on_palette when the tokens or the kit's theme notify,
 * so paint itself looks nothing up in the theme.
 */
#include "ui_kit/example_screen/example_screen_item.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>

#include <algorithm>

#include "framework/entity.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::example_screen {
namespace {

QRectF to_qt(const Rect& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// A rectangle with its own radius on each corner.
QPainterPath rounded(const QRectF& rect, const Corners& c) {
    // Limits a radius to half the shorter side, so that neighbouring arcs cannot overlap: 5 on a
    // 10 by 4 rectangle becomes 2. Neither side may be negative, as std::clamp needs its upper
    // bound to be at least the lower.
    const auto fit = [&](float r) {
        return std::clamp<qreal>(r, 0, std::min(rect.width(), rect.height()) / 2);
    };
    const qreal tl = fit(c.top_left), tr = fit(c.top_right), br = fit(c.bottom_right),
                bl = fit(c.bottom_left);
    QPainterPath path;
    // Runs clockwise from the top edge. Qt counts angles anticlockwise from three o'clock, so each
    // arc sweeps -90, and its box is the whole circle's, twice the radius wide.
    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    path.arcTo(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr, 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    path.arcTo(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    path.arcTo(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    path.arcTo(rect.left(), rect.top(), 2 * tl, 2 * tl, 180, -90);
    path.closeSubpath();
    return path;
}

bool has_corners(const Corners& c) {
    return c.top_left > 0 || c.top_right > 0 || c.bottom_right > 0 || c.bottom_left > 0;
}

}  // namespace

ExampleScreenItem::ExampleScreenItem(QQuickItem* parent)
    : QQuickPaintedItem(parent), colours_(palette_colours()) {
    setAntialiasing(true);
    // The active palette follows the tokens (stage mode) and the kit's light or dark mode.
    palette_ += framework::observe(tokens::Tokens::get(), [this] { on_palette(); });
    palette_ += framework::observe(KitTheme::get(), [this] { on_palette(); });
}

ExampleScreenItem::Colours ExampleScreenItem::palette_colours() {
    const auto& c = tokens::Tokens::colors();
    // Must stay in the order of the Role enumerators, since paint uses a box's role as the index.
    return {c.stage,
            c.stage_surface,
            c.stage_text,
            c.stage_text_secondary,
            c.stage_mark,
            c.q_good,
            c.avatars[0].foreground,
            c.avatars[1].foreground,
            c.avatars[2].foreground};
}

void ExampleScreenItem::on_palette() {
    auto colours = palette_colours();
    // Both observers end here, and a notice that leaves these nine colours as they were costs no
    // repaint.
    if (colours == colours_) return;
    colours_ = colours;
    update();
}

void ExampleScreenItem::set_seed_text(const QString& text) {
    if (text == seed_text_) return;
    seed_text_ = text;
    const QByteArray bytes = text.toUtf8();
    // Only the seed is taken from the result. The radius passed is a filler, and the kind the hash
    // picks is dropped, so screen_.kind stays as set_kind left it.
    screen_.seed =
        ExampleScreen::from_text({bytes.constData(), static_cast<std::size_t>(bytes.size())}, 0).seed;
    emit seedTextChanged();
    update();
}

int ExampleScreenItem::hash_variant() const {
    // The same bit from_text uses to choose a kind: 0 for the editor, 1 for the heat map.
    return static_cast<int>((screen_.seed >> 1) & 1U);
}

void ExampleScreenItem::set_kind(int kind) {
    // Clamped before the comparison, so the cast always yields a real kind: 7 becomes 3, the
    // sheet, and emits nothing if the sheet is already shown.
    const auto next = static_cast<ExampleKind>(std::clamp(kind, 0, 3));
    if (next == screen_.kind) return;
    screen_.kind = next;
    emit kindChanged();
    update();
}

void ExampleScreenItem::set_radius(qreal radius) {
    // Only the lower bound is applied here; the upper one depends on the size and is applied while
    // drawing.
    const auto next = static_cast<float>(std::max<qreal>(radius, 0));
    if (next == screen_.radius) return;
    screen_.radius = next;
    emit radiusChanged();
    update();
}

// The boxes go into a layer first; the rounded root then masks it with a smooth edge, which a clip path
// of the raster painter would not give.
void ExampleScreenItem::paint(QPainter* painter) {
    ++paints_;
    const QSizeF size(width(), height());
    if (size.isEmpty()) return;
    // The layer has device pixels while the boxes keep logical ones: an item of 100 by 50 at a
    // ratio of 2 gets a layer of 200 by 100. Without a window the ratio is 1.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage layer((size * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(scale);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn onto the item.
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (const Box& box :
             build_boxes(screen_, static_cast<float>(size.width()), static_cast<float>(size.height()))) {
            QColor colour = colours_[static_cast<std::size_t>(box.role)];
            colour.setAlphaF(colour.alphaF() * box.alpha);
            const QRectF rect = to_qt(box.rect);
            if (box.outline) {
                p.setBrush(Qt::NoBrush);
                p.setPen(QPen(colour, 1));
                // The pen is centred on the line it draws, so half a pixel inwards keeps the whole
                // border inside the box.
                p.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
                p.setPen(Qt::NoPen);
            } else if (has_corners(box.corners)) {
                p.fillPath(rounded(rect, box.corners), colour);
            } else {
                p.fillRect(rect, colour);
            }
        }
        const float r = screen_.radius;
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillPath(rounded(QRectF(QPointF(), size), {r, r, r, r}), Qt::black);
    }
    painter->drawImage(QPointF(), layer);
}

}  // namespace ui_kit::example_screen
