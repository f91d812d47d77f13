#pragma once

#include <QQuickImageProvider>

#include "feature_room/preview_images.h"

class QQmlEngine;

namespace feature_room::ui {

// Serves "image://transmit-preview/<generation>/<source id>" from the source thumbnails; a released
// picture gives an empty image.
class PreviewImageProvider final : public QQuickImageProvider {
public:
    explicit PreviewImageProvider(const PreviewImages& images);
    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;

private:
    const PreviewImages& images_;
};

// Adds the provider over the program's thumbnails; the engine owns it.
void install_preview_images(QQmlEngine& engine);

}  // namespace feature_room::ui
