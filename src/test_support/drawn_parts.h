#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QString>
#include <ostream>

#include "test_support/qml_fixture.h"

// Where a Text's letters are drawn, read off the window's picture: what a person sees, in whatever order
// the text's direction lays its parts out.
namespace test_support {

// The scene columns from `left` to `right` that a drawing changes; both -1 when it changes none.
struct InkedColumns {
    int left = -1;
    int right = -1;
    [[nodiscard]] bool drawn() const { return left >= 0; }
};

inline std::ostream& operator<<(std::ostream& out, const InkedColumns& columns) {
    return out << "columns " << columns.left << " to " << columns.right;
}

// The columns of `item`'s box that differ between two grabs of the window.
inline InkedColumns changed_columns(const QImage& one, const QImage& other, const QQuickItem* item) {
    const qreal ratio = one.devicePixelRatio();
    const QRect box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() &
                      QRect(QPoint(0, 0), one.deviceIndependentSize().toSize());
    InkedColumns columns;
    for (int x = box.left(); x <= box.right(); ++x) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            const QPoint at(qRound(x * ratio), qRound(y * ratio));
            if (one.pixel(at) != other.pixel(at)) {
                if (columns.left < 0) columns.left = x;
                columns.right = x;
                break;
            }
        }
    }
    return columns;
}

// Where `text` (an item) draws: the columns that change when it is hidden. Its opacity, not its
// visibility, so the layout around it stays.
inline InkedColumns drawn_columns(QmlFixture& qml, QQuickItem* text) {
    qml.settle();
    const QImage shown = qml.grab();
    const qreal before = text->opacity();
    text->setOpacity(0);
    qml.settle();
    const QImage hidden = qml.grab();
    text->setOpacity(before);
    qml.settle();
    return changed_columns(shown, hidden, text);
}

// Where the first `part` of a one-line Text's text is drawn: the columns that change when that part alone
// is drawn transparent. For the reading the Text shows its own characters as styled text, the part in a
// span of its own in both pictures, so the layout, and the order its direction gives the parts, is the
// one of the text; its text and format are put back after (a binding of its text is lost: read it last).
// Nothing is found for a part not in the text, nor for one a colour does not change (an emoji).
inline InkedColumns drawn_columns(QmlFixture& qml, QQuickItem* text, const QString& part) {
    const QString whole = text->property("text").toString();
    const qsizetype at = whole.indexOf(part);
    if (part.isEmpty() || at < 0) return {};
    const QVariant format = text->property("textFormat");
    const QString ink = text->property("color").value<QColor>().name(QColor::HexArgb);
    const auto styled = [&](const QString& colour) {
        return whole.left(at).toHtmlEscaped() + QStringLiteral("<font color=\"%1\">").arg(colour) +
               part.toHtmlEscaped() + QStringLiteral("</font>") + whole.mid(at + part.size()).toHtmlEscaped();
    };
    constexpr int kStyledText = 4;  // Text.StyledText
    text->setProperty("textFormat", kStyledText);
    text->setProperty("text", styled(ink));
    qml.settle();
    const QImage shown = qml.grab();
    text->setProperty("text", styled(QStringLiteral("#00000000")));
    qml.settle();
    const QImage hidden = qml.grab();
    text->setProperty("textFormat", format);
    text->setProperty("text", whole);
    qml.settle();
    return changed_columns(shown, hidden, text);
}

}  // namespace test_support
