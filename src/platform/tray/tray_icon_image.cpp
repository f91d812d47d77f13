/*
 * Renders the tray's SVG from the Qt resources straight at 32 × 32 and returns it as RGBA, or the
 * reader's error with context when decoding fails.
 */
#include <QImageReader>

#include "platform/tray/tray.h"

namespace platform::tray {

base::Result<QImage> icon() {
    QImageReader reader(QStringLiteral(":/tavix/tray/tray-icon.svg"), "svg");
    reader.setScaledSize(QSize(32, 32));
    QImage image = reader.read();
    if (image.isNull()) {
        return std::unexpected(
            base::Error("decoding the tray icon", base::Error(reader.errorString().toStdString())));
    }
    return image.convertToFormat(QImage::Format_RGBA8888);
}

}  // namespace platform::tray
