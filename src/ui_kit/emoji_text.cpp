#include "ui_kit/emoji_text.h"

#include <QStringView>

namespace ui_kit {
namespace {

constexpr char32_t kJoiner = 0x200D;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kKeycap = 0x20E3;

// Parts of a sequence that are never drawn alone.
bool joins(char32_t c) {
    return c == kJoiner || c == kEmojiSelector || c == kKeycap || (c >= 0x1F3FB && c <= 0x1F3FF) ||
           (c >= 0xE0020 && c <= 0xE007F);
}

// Drawn as a picture without a selector: the supplementary planes' pictographs, flags and the like.
bool pictographic(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF);
}

}  // namespace

bool is_emoji_text(const QString& text) {
    const QList<uint> points = text.toUcs4();
    if (points.isEmpty()) return false;
    bool any = false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const auto c = static_cast<char32_t>(points[i]);
        if (joins(c)) continue;
        const bool selected = i + 1 < points.size() && static_cast<char32_t>(points[i + 1]) == kEmojiSelector;
        if (!pictographic(c) && !selected) return false;
        any = true;
    }
    return any;
}

}  // namespace ui_kit
