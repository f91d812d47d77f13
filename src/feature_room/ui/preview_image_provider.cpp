/*
 * Answers Qt Quick's image requests from the stored thumbnails, scaled on demand, and registers
 * the provider on an engine.
 */
#include "feature_room/ui/preview_image_provider.h"

#include <QQmlEngine>

namespace feature_room::ui {

// Only a reference is kept, so `images` must outlive the provider.
PreviewImageProvider::PreviewImageProvider(const PreviewImages& images)
    : QQuickImageProvider(QQuickImageProvider::Image), images_(images) {}

QImage PreviewImageProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImage image = images_.find(QStringView(id)).value_or(QImage());
    if (!image.isNull() && requested_size.isValid()) {
        // Expanding covers the requested box: 1600 × 800 asked for at 200 × 200 becomes 400 × 200,
        // leaving any cropping to the view.
        image = image.scaled(requested_size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    }
    if (size != nullptr) *size = image.size();
    return image;
}

void install_preview_images(QQmlEngine& engine) {
    const QString name = QString::fromLatin1(PreviewImages::kProvider.data(),
                                             static_cast<qsizetype>(PreviewImages::kProvider.size()));
    // Makes repeated calls harmless, since adding again would replace the registered provider.
    if (engine.imageProvider(name) == nullptr)
        engine.addImageProvider(name, new PreviewImageProvider(PreviewImages::shared()));
}

}  // namespace feature_room::ui
