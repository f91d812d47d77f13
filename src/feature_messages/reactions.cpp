/*
 * Sorts reaction keys into words and emoji, and builds the translated label of a chip with its
 * count.
 */
#include "feature_messages/reactions.h"

#include "ui_kit/i18n/translations.h"

namespace feature_messages {

bool is_word_key(std::string_view key) {
    const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    // Goes by whole code points, so a letter stored as a surrogate pair is tested once. An empty
    // key passes.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || c == U'+' || c == U'_' || c == U'!' || c == U'-') continue;
        return false;
    }
    return true;
}

QString reaction_label(std::string_view key, std::uint32_t count) {
    return ui_kit::i18n::t_count(
        "messages.reaction", count,
        {{"key", QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))}});
}

}  // namespace feature_messages
