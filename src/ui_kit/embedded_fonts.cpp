#include "ui_kit/embedded_fonts.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QResource>
#include <QStringList>

namespace ui_kit {
namespace {

struct FontFile {
    const char* file;
    const char* tokens_family;
};

constexpr FontFile kFonts[] = {
    {"Inter-Regular.otf", "Inter"},
    {"Inter-Medium.otf", "Inter"},
    {"Inter-SemiBold.otf", "Inter"},
    {"Inter-Bold.otf", "Inter"},
    {"bricolage-grotesque-latin-700-normal.woff2", "Bricolage Grotesque"},
    {"bricolage-grotesque-latin-800-normal.woff2", "Bricolage Grotesque"},
    {"JetBrainsMono-Medium.ttf", "JetBrains Mono"},
    {"JetBrainsMono-Bold.ttf", "JetBrains Mono"},
};

// Installed by scripts/setup (fonts-noto-color-emoji); found through the system's fonts.
const QString kEmojiFamily = QStringLiteral("Noto Color Emoji");

}  // namespace

QString emoji_font_family() {
    return kEmojiFamily;
}

base::Result<std::vector<EmbeddedFont>> register_embedded_fonts() {
    std::vector<EmbeddedFont> fonts;
    for (const auto& font : kFonts) {
        const QString name = QString::fromLatin1(font.file);
        const QResource resource(":/tavix/ui_kit/fonts/" + name);
        if (!resource.isValid()) {
            return std::unexpected(base::Error("the embedded font " + name.toStdString() + " is missing"));
        }
        // Stored uncompressed, so the font database reads the program's own pages instead of a copy
        // on the heap, and only the tables it needs.
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                : resource.uncompressedData();
        const int id = QFontDatabase::addApplicationFontFromData(data);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            return std::unexpected(base::Error("could not load the embedded font " + name.toStdString()));
        }
        const QString wanted = QString::fromLatin1(font.tokens_family);
        if (families.front() != wanted && !QFont::substitutes(wanted).contains(families.front())) {
            QFont::insertSubstitution(wanted, families.front());
        }
        fonts.push_back({name, families.front()});
    }
    // Emoji come from the colour font before any other fallback: the system's fallback order can pick
    // a font whose emoji are flat outlines.
    QStringList families = {QStringLiteral("sans-serif"), QStringLiteral("monospace")};  // the kit's defaults
    for (const auto& font : kFonts) families.push_back(QString::fromLatin1(font.tokens_family));
    for (const QString& family : families) {
        if (!QFont::substitutes(family).contains(kEmojiFamily))
            QFont::insertSubstitution(family, kEmojiFamily);
    }
    return fonts;
}

}  // namespace ui_kit
