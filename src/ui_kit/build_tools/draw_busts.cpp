// Build-time tool: draws the mascot's busts as 192 by 192 WebP pictures. Every bust is the plain robot
// (drawn in the plain bust's frame) moved and scaled onto its own screens, then its dressing in the same
// frame, then the antenna from the top of the head up to the bust's antenna point.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int kSide = 192;
constexpr int kQuality = 90;  // below 100 Qt writes the lossy colours with an alpha chunk

struct Geometry {
    QPointF top_left;   // of the left screen
    QPointF top_right;  // of the left screen
    QPointF antenna;
};

std::optional<Geometry> read_geometry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray left = root.value("telas").toArray().at(0).toArray();
    const QJsonArray antenna = root.value("antena").toArray();
    if (left.size() != 4 || antenna.size() != 2) return std::nullopt;
    auto point = [](const QJsonArray& xy) { return QPointF(xy.at(0).toDouble(), xy.at(1).toDouble()); };
    return Geometry{point(left.at(0).toArray()), point(left.at(1).toArray()), point(antenna)};
}

// The move and scale that carry the plain bust's left screen onto `to`'s.
QTransform placement(const Geometry& from, const Geometry& to) {
    const QPointF a = from.top_right - from.top_left;
    const QPointF b = to.top_right - to.top_left;
    const double scale = std::hypot(b.x(), b.y()) / std::hypot(a.x(), a.y());
    QTransform transform;
    transform.translate(to.top_left.x() - scale * from.top_left.x(),
                        to.top_left.y() - scale * from.top_left.y());
    transform.scale(scale, scale);
    return transform;
}

bool render_svg(QPainter& painter, const QString& path) {
    QSvgRenderer svg(path);
    if (!svg.isValid()) return false;
    svg.render(&painter, QRectF(0, 0, kSide, kSide));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: draw_busts OUT_FOLDER ART_FOLDER GEOMETRY_FOLDER NAME...\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QDir art(QString::fromLocal8Bit(argv[2]));
    const QDir geometries(QString::fromLocal8Bit(argv[3]));
    if (!out.mkpath(".")) {
        std::fprintf(stderr, "draw_busts: cannot create %s\n", argv[1]);
        return 1;
    }
    const auto plain = read_geometry(geometries.filePath("tavix-robo-busto.json"));
    if (!plain) {
        std::fprintf(stderr, "draw_busts: the plain bust's geometry is unreadable\n");
        return 1;
    }
    // Where the antenna leaves the head, in the plain bust's frame (on the head's tilted axis).
    const QPointF antenna_base(99.4, 47.5);

    for (int i = 4; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        QString variant = name;
        variant.remove("tavix-robo-busto");
        if (variant.startsWith('-')) variant.remove(0, 1);
        const auto geometry = read_geometry(geometries.filePath(name + ".json"));
        if (!geometry) {
            std::fprintf(stderr, "draw_busts: the geometry of %s is unreadable\n", qPrintable(name));
            return 1;
        }
        const QTransform frame = placement(*plain, *geometry);
        const double scale = frame.m11();

        QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(frame);
        bool drawn = render_svg(painter, art.filePath("robo.svg"));
        if (!variant.isEmpty()) drawn = drawn && render_svg(painter, art.filePath(variant + ".svg"));
        if (!drawn) {
            std::fprintf(stderr, "draw_busts: the art of %s is unreadable\n", qPrintable(name));
            return 1;
        }
        painter.resetTransform();
        const QPointF base = frame.map(antenna_base);
        const QPointF tip = geometry->antenna;
        painter.setPen(QPen(QColor(0x2b, 0x27, 0x21), 3.2 * scale, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(base, tip);
        painter.setPen(QPen(QColor(0x2b, 0x27, 0x21), 2.2 * scale));
        painter.setBrush(QColor(0xd8, 0x3b, 0x32));
        painter.drawEllipse(tip, 5.0 * scale, 5.0 * scale);
        painter.end();

        if (!image.save(out.filePath(name + ".webp"), "webp", kQuality)) {
            std::fprintf(stderr, "draw_busts: cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    return 0;
}
