#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSize>
#include <optional>
#include <string_view>

#include "base/error.h"
#include "ui_kit/asset_source.h"

class QQmlEngine;

namespace ui_kit {

// One asset as a picture: an SVG drawn at `size` (its own size when `size` is empty; one missing side
// follows the drawing's proportions), any other format decoded. With a tint, every drawn pixel takes
// the tint's colour and keeps its coverage, as text does.
base::Result<QImage> render_asset(const UiAssets& assets, std::string_view path, QSize size,
                                  std::optional<QColor> tint);

// The colour of "color=" in an image id: six (rrggbb) or eight (aarrggbb) hex digits, as a QML
// colour's text gives them without its "#".
std::optional<QColor> parse_tint(QStringView hex);

// Serves "image://tavix/<asset path>[?color=<hex>]" to QML from the asset source.
class AssetImageProvider final : public QQuickImageProvider {
public:
    AssetImageProvider();
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

private:
    UiAssets assets_;
};

// Adds the provider under the name "tavix"; the engine owns it.
void install_asset_images(QQmlEngine& engine);

}  // namespace ui_kit
