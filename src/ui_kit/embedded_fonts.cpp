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
    return fonts;
}

}  // namespace ui_kit
