#include "ui_kit/embedded_fonts.h"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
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

base::Result<std::vector<EmbeddedFont>> register_embedded_fonts() {
    std::vector<EmbeddedFont> fonts;
    for (const auto& font : kFonts) {
        const QString name = QString::fromLatin1(font.file);
        QFile file(":/tavix/ui_kit/fonts/" + name);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::unexpected(base::Error("the embedded font " + name.toStdString() + " is missing"));
        }
        const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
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
        if (!QFont::substitutes(family).contains(kEmojiFamily)) QFont::insertSubstitution(family, kEmojiFamily);
    }
    return fonts;
}

}  // namespace ui_kit
