#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <span>

namespace feature_messages::ui {

// What a highlight changes of the row's own text style; anything unset stays as the row draws it.
struct TextStyle {
    std::optional<QColor> color;
    std::optional<QColor> background;
    std::optional<int> weight;  // CSS weight, 100 to 900
};

// A half-open range of UTF-16 offsets into a message text, drawn with `style`.
struct TextHighlight {
    qsizetype begin = 0;
    qsizetype end = 0;
    TextStyle style;
};

// The text as rich-text markup for a Text item: every character the author wrote is escaped (line breaks
// and runs of spaces kept), so a message can neither add markup nor make the view load anything; only
// the highlights add styling. Ranges are clamped to the text and never split a surrogate pair; a range
// overlapping an earlier one keeps only what lies past it.
QString styled_text_html(QStringView text, std::span<const TextHighlight> highlights);

// The colours a message row's text uses for its highlights.
struct RowTextColors {
    QColor mention_text;
    QColor mention_background;
    QColor edited_text;
};

// The rich text of a message row: the mention ranges ([{start, length}] in UTF-16 units, as the message
// list gives them) in the mention colours at weight 600, then, when `edited_label` is not empty, a space
// and the label in the edited colour. Empty when nothing is highlighted: the row then shows plain text.
QString row_text_html(const QString& text, const QVariantList& mention_ranges, const QString& edited_label,
                      const RowTextColors& colors);

// The paddings that lay a rich text's lines of fixed height `line_height` where a plain text of the same
// font and line height lays them, so that rows with and without highlights keep one line pitch. Qt puts a
// plain line's baseline its ascent below the line's top and a rich line's four fifths down the line, less
// its leading; the ascent and leading are those of `text`'s first line as laid out, from whichever fonts
// draw its characters. And a rich text given a width reports itself short by the line height less the
// font's height rounded up.
struct RichTextPadding {
    qreal top = 0;
    qreal bottom = 0;
};
RichTextPadding rich_text_padding(const QFont& font, const QString& text, qreal line_height);

// QML's access to the row text: `RowText.html(text, mentionRanges, editedLabel, mention, tint, muted)`
// and the paddings of its rich text.
class RowTextSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RowText)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString html(const QString& text, const QVariantList& mentionRanges,
                             const QString& editedLabel, const QColor& mentionText,
                             const QColor& mentionBackground, const QColor& editedText) const;
    // rich_text_padding as {top, bottom}, for a Text's topPadding and bottomPadding.
    Q_INVOKABLE QVariantMap richPadding(const QFont& font, const QString& text, qreal lineHeight) const;
};

}  // namespace feature_messages::ui
