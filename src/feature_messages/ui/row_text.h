#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringView>
#include <QVariantList>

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

// QML's access to the row text: `RowText.html(text, mentionRanges, editedLabel, mention, tint, muted)`.
class RowTextSingleton final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RowText)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString html(const QString& text, const QVariantList& mentionRanges,
                             const QString& editedLabel, const QColor& mentionText,
                             const QColor& mentionBackground, const QColor& editedText) const;
};

}  // namespace feature_messages::ui
