#include "feature_messages/ui/row_text.h"

#include <algorithm>
#include <string>
#include <vector>

namespace feature_messages::ui {
namespace {

bool is_continuation_byte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// `offset` clamped to the text and moved back to the start of the character it falls in.
std::size_t character_start(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    while (offset > 0 && offset < text.size() && is_continuation_byte(text[offset])) --offset;
    return offset;
}

void append_escaped(QString& html, std::string_view bytes) {
    html += QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toHtmlEscaped();
}

// rgba() with the alpha as 0–255, which the rich-text CSS reader takes as it stands.
QString css_color(const QColor& color) {
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString css_declarations(const TextStyle& style) {
    QString css;
    if (style.color) css += QStringLiteral("color:%1;").arg(css_color(*style.color));
    if (style.background) css += QStringLiteral("background-color:%1;").arg(css_color(*style.background));
    if (style.weight) css += QStringLiteral("font-weight:%1;").arg(*style.weight);
    return css;
}

// "@" and the name, byte for byte, left to right without overlaps.
std::vector<std::pair<std::size_t, std::size_t>> mention_ranges(std::string_view text, std::string_view name) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    if (name.empty()) return ranges;
    const std::string pattern = "@" + std::string(name);
    for (std::size_t at = text.find(pattern); at != std::string_view::npos;
         at = text.find(pattern, at + pattern.size())) {
        ranges.emplace_back(at, at + pattern.size());
    }
    return ranges;
}

}  // namespace

QString styled_text_html(std::string_view text, std::span<const TextHighlight> highlights) {
    // pre-wrap keeps the author's line breaks and spaces, which markup would otherwise fold.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    std::size_t done = 0;
    for (const TextHighlight& highlight : highlights) {
        const std::size_t begin = std::max(character_start(text, highlight.begin), done);
        const std::size_t end = character_start(text, highlight.end);
        if (end <= begin) continue;
        append_escaped(html, text.substr(done, begin - done));
        html += QStringLiteral("<span style=\"%1\">").arg(css_declarations(highlight.style));
        append_escaped(html, text.substr(begin, end - begin));
        html += QStringLiteral("</span>");
        done = end;
    }
    append_escaped(html, text.substr(done));
    html += QStringLiteral("</span>");
    return html;
}

QString row_text_html(std::string_view text, std::string_view mention_name,
                      std::optional<std::string_view> edited_label, const RowTextColors& colors) {
    std::vector<TextHighlight> highlights;
    const TextStyle mention{colors.mention_text, colors.mention_background, 600};
    for (const auto& [begin, end] : mention_ranges(text, mention_name)) highlights.push_back({begin, end, mention});
    std::string full(text);
    if (edited_label) {
        full += ' ';
        const std::size_t begin = full.size();
        full += *edited_label;
        highlights.push_back({begin, full.size(), TextStyle{colors.edited_text, {}, {}}});
    }
    if (highlights.empty()) return {};
    return styled_text_html(full, highlights);
}

}  // namespace feature_messages::ui
