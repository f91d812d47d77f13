/*
 * Builds the markup a message row draws and the paddings that keep its lines in place. Mention
 * ranges and the edited label become a list of highlights; one forward pass then copies the text,
 * escaping it piece by piece and wrapping the highlighted pieces in styled spans. The paddings are
 * worked out apart from that, from font metrics and the line height. The QML singleton forwards to
 * these functions, and no state is kept between calls.
 */
#include "feature_messages/ui/row_text.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace feature_messages::ui {
namespace {

// `offset` clamped to the text and moved back off the second half of a surrogate pair.
qsizetype character_start(QStringView text, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    // In a letter followed by a two-unit emoji (size 3), offset 2 falls inside the pair and
    // becomes 1. An offset at the end is left out of the test: there is no unit to read there.
    if (offset > 0 && offset < text.size() && text[offset].isLowSurrogate() &&
        text[offset - 1].isHighSurrogate()) {
        --offset;
    }
    return offset;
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

}  // namespace

QString styled_text_html(QStringView text, std::span<const TextHighlight> highlights) {
    // pre-wrap keeps the author's line breaks and spaces, which markup would otherwise fold.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    qsizetype done = 0;
    for (const TextHighlight& highlight : highlights) {
        // `done` is where the copied text ends, so highlights must come in ascending order: 0–5
        // then 3–8 gives 0–5 and 5–8, but 5–8 then 0–3 loses the second, its begin raised to 8.
        const qsizetype begin = std::max(character_start(text, highlight.begin), done);
        const qsizetype end = character_start(text, highlight.end);
        if (end <= begin) continue;
        html += text.mid(done, begin - done).toString().toHtmlEscaped();
        html += QStringLiteral("<span style=\"%1\">").arg(css_declarations(highlight.style));
        html += text.mid(begin, end - begin).toString().toHtmlEscaped();
        html += QStringLiteral("</span>");
        done = end;
    }
    html += text.mid(done).toString().toHtmlEscaped();
    html += QStringLiteral("</span>");
    return html;
}

QString row_text_html(const QString& text, const QVariantList& mention_ranges, const QString& edited_label,
                      const RowTextColors& colors) {
    std::vector<TextHighlight> highlights;
    const TextStyle mention{colors.mention_text, colors.mention_background, 600};
    for (const QVariant& range : mention_ranges) {
        const QVariantMap fields = range.toMap();
        // A missing or non-numeric field reads as 0. A range without length is dropped in
        // styled_text_html, yet still makes `highlights` non-empty below.
        const qsizetype start = fields.value(QStringLiteral("start")).toLongLong();
        highlights.push_back({start, start + fields.value(QStringLiteral("length")).toLongLong(), mention});
    }
    QString full = text;
    if (!edited_label.isEmpty()) {
        full += u' ';
        // Measured after the space is added, which stays unstyled: "oi" and a six-letter label
        // give 3 to 9.
        highlights.push_back({full.size(), full.size() + edited_label.size(), {colors.edited_text, {}, {}}});
        full += edited_label;
    }
    if (highlights.empty()) return {};
    return styled_text_html(full, highlights);
}

RichTextPadding rich_text_padding(const QFont& font, const QString& text, qreal line_height) {
    QTextLayout layout(text.section(u'\n', 0, 0), font);
    QTextOption option = layout.textOption();
    option.setUseDesignMetrics(true);  // as Text draws it
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine first = layout.createLine();
    layout.endLayout();
    // With line height 20, ascent 12 and no leading, lift is 16 - 12 = 4. A font 15.2 high makes
    // short_by 20 - 16 = 4, so the paddings are -4 and 8; their sum is short_by whatever the lift.
    const qreal lift = line_height * 4 / 5 - std::max<qreal>(first.leading(), 0) - first.ascent();
    const qreal short_by = line_height - std::ceil(QFontMetricsF(font).height());
    return {-lift, short_by + lift};
}

QString RowTextSingleton::html(const QString& text, const QVariantList& mentionRanges,
                               const QString& editedLabel, const QColor& mentionText,
                               const QColor& mentionBackground, const QColor& editedText) const {
    return row_text_html(text, mentionRanges, editedLabel, {mentionText, mentionBackground, editedText});
}

QVariantMap RowTextSingleton::richPadding(const QFont& font, const QString& text, qreal lineHeight) const {
    const RichTextPadding padding = rich_text_padding(font, text, lineHeight);
    return {{QStringLiteral("top"), padding.top}, {QStringLiteral("bottom"), padding.bottom}};
}

}  // namespace feature_messages::ui
