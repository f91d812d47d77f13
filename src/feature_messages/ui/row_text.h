#pragma once

#include <QColor>
#include <QString>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace feature_messages::ui {

// What a highlight changes of the row's own text style; anything unset stays as the row draws it.
struct TextStyle {
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<int> weight;  // CSS weight, 100 to 900
};

// A half-open range of UTF-8 byte offsets into a message text, drawn with `style`.
struct TextHighlight {
    std::size_t begin = 0;
    std::size_t end = 0;
    TextStyle style;
};

// The text as rich-text markup for a Text item: every character the author wrote is escaped (line breaks
// and runs of spaces kept), so a message can neither add markup nor make the view load anything; only
// the highlights add styling. Ranges are clamped to the text and moved back to character starts; a range
// overlapping an earlier one keeps only what lies past it.
QString styled_text_html(std::string_view text, std::span<const TextHighlight> highlights);

// The colours a message row's text uses for its highlights.
struct RowTextColors {
    QColor mention_text;
    QColor mention_background;
    QColor edited_text;
};

// The rich text of a message row: the mentions of `mention_name` ("@" and the name, byte for byte) in
// the mention colours at weight 600, then, when `edited_label` is set, a space and the label in the
// edited colour. Empty when nothing is highlighted: the row then draws the text as plain text.
QString row_text_html(std::string_view text, std::string_view mention_name,
                      std::optional<std::string_view> edited_label, const RowTextColors& colors);

}  // namespace feature_messages::ui
