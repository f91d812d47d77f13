// Build-time tool: writes one 192 by 192 WebP placeholder per mascot bust path into a folder, each
// plainly marked as a placeholder and named after its variant, until the real busts are drawn.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

int main(int argc, char** argv) {
    // Drawing text with QPainter needs a QGuiApplication for its fonts.
    QGuiApplication app(argc, argv);
    // A wrong call exits with 2, a folder or picture that cannot be written with 1.
    if (argc < 3) {
        std::fprintf(stderr, "usage: placeholder_busts FOLDER FILE_NAME...\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        std::fprintf(stderr, "placeholder_busts: cannot create %s\n", argv[1]);
        return 1;
    }
    for (int i = 2; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        QString variant = name;
        // tavix-robo-busto-fone.webp is cut to -fone and then to fone; the plain bust leaves an
        // empty text, which is drawn as "bust" below.
        variant.remove("tavix-robo-busto").remove(".webp");
        if (variant.startsWith('-')) variant.remove(0, 1);

        QImage image(192, 192, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath card;
        card.addRoundedRect(QRectF(4, 4, 184, 184), 28, 28);
        painter.fillPath(card, QColor(0xff, 0x00, 0xc8));
        painter.setClipPath(card);
        painter.setPen(QPen(QColor(0, 0, 0, 60), 10));
        // Each stripe climbs 192 pixels while moving 192 to the right. Starting at -192 lets the
        // first one end in the top left corner, so the stripes cover the whole card; the clip
        // trims them to its rounded shape.
        for (int x = -192; x < 192; x += 28) painter.drawLine(x, 192, x + 192, 0);
        // The clip is lifted before the outline, or the outer half of its pen would be cut away.
        painter.setClipping(false);
        painter.setPen(QPen(Qt::black, 4));
        painter.drawPath(card);
        QFont font;
        font.setPixelSize(20);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 52, 192, 40), Qt::AlignCenter, "PLACEHOLDER");
        font.setPixelSize(16);
        // The painter keeps its own copy of the font, so the smaller size must be set again.
        painter.setFont(font);
        painter.drawText(QRectF(0, 100, 192, 40), Qt::AlignCenter, variant.isEmpty() ? "bust" : variant);
        painter.end();

        if (!image.save(folder.filePath(name), "webp", 100)) {
            std::fprintf(stderr, "placeholder_busts: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
