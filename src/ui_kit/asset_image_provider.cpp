/*
 * Turns stored asset bytes into pictures for QML. requestImage splits the id at the question mark,
 * parse_tint reads the colour, and render_asset loads, draws or decodes, sizes and tints the
 * picture. Errors travel back as results up to requestImage, which logs them and returns a null
 * image.
 */
#include "ui_kit/asset_image_provider.h"

#include <QByteArray>
#include <QPainter>
#include <QQmlEngine>
#include <QSvgRenderer>
#include <cmath>
#include <string>

namespace ui_kit {
namespace {

// Fills in a side that is zero or negative from the natural proportions: 48 by 0 with a natural 24
// by 12 gives 48 by 24. An empty natural size has no proportions to divide by, so the wanted size
// comes back unchanged.
QSize fill_missing_side(QSize wanted, QSizeF natural) {
    if (natural.isEmpty()) return wanted;
    if (wanted.width() > 0 && wanted.height() <= 0) {
        return {wanted.width(), int(std::lround(wanted.width() * natural.height() / natural.width()))};
    }
    if (wanted.height() > 0 && wanted.width() <= 0) {
        return {int(std::lround(wanted.height() * natural.width() / natural.height())), wanted.height()};
    }
    // With both sides missing the natural size is used; with both given they stand, even if that
    // stretches the picture.
    return wanted.isEmpty() ? natural.toSize() : wanted;
}

}  // namespace

base::Result<QImage> render_asset(const UiAssets& assets, std::string_view path, QSize size,
                                  std::optional<QColor> tint) {
    auto loaded = assets.load(path);
    if (!loaded) return std::unexpected(loaded.error());
    // An empty path loads successfully but holds no bytes, so it needs its own error.
    if (!*loaded) return std::unexpected(base::Error("no asset at an empty path"));
    // This wraps the stored bytes without copying them, so they must outlive every use of the
    // array below.
    const auto bytes = QByteArray::fromRawData((*loaded)->data(), qsizetype((*loaded)->size()));

    QImage image;
    if (path.ends_with(".svg")) {
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid()) {
            return std::unexpected(base::Error("could not read the SVG at \"" + std::string(path) + "\""));
        }
        const QSize target = fill_missing_side(size, renderer.viewBoxF().size());
        if (target.isEmpty()) return std::unexpected(base::Error("the SVG has no size"));
        image = QImage(target, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has uninitialised pixels, and the drawing may not cover all of them.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
    } else {
        image = QImage::fromData(bytes);
        if (image.isNull()) {
            return std::unexpected(
                base::Error("could not decode the image at \"" + std::string(path) + "\""));
        }
        const QSize target = fill_missing_side(size, image.size());
        if (target != image.size()) {
            image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        // The tint step needs an alpha channel; a picture decoded without one becomes fully opaque
        // here, so a tint then fills its whole rectangle.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    if (tint) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    return image;
}

std::optional<QColor> parse_tint(QStringView hex) {
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    bool ok = false;
    const uint value = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    QColor color = QColor::fromRgb(QRgb(value));
    // fromRgb ignores the alpha byte, so it is set here: 80ff0000 gives red with alpha 128, and
    // ff0000 gives opaque red.
    color.setAlpha(hex.size() == 8 ? int(value >> 24) : 255);
    return color;
}

AssetImageProvider::AssetImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage AssetImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    const qsizetype query = id.indexOf(u'?');
    // Without a question mark the index is -1, and left then returns the whole id.
    const QString path = id.left(query);
    std::optional<QColor> tint;
    if (query >= 0) {
        const QStringView rest = QStringView(id).mid(query + 1);
        if (rest.startsWith(u"color=")) tint = parse_tint(rest.mid(6));
        // The picture is still drawn, only without a tint.
        if (!tint) qWarning("image://tavix: unusable colour in \"%s\"", qPrintable(id));
    }
    auto image = render_asset(assets_, path.toStdString(), requested_size, tint);
    if (!image) {
        qWarning("image://tavix: %s", image.error().display().c_str());
        return {};
    }
    if (size) *size = image->size();
    return *image;
}

void install_asset_images(QQmlEngine& engine) {
    engine.addImageProvider("tavix", new AssetImageProvider);
}

}  // namespace ui_kit
