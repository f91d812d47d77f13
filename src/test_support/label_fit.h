#pragma once

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QQuickItem>
#include <QRectF>
#include <string>

#include "test_support/odd_names.h"

namespace test_support {

// Where `item` lies in the window.
inline QRectF scene_box(const QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// `item` is shown and lies wholly inside `container` (half a pixel of rounding allowed).
inline ::testing::AssertionResult wholly_inside(const QQuickItem* item, const QQuickItem* container) {
    if (item == nullptr || container == nullptr) return ::testing::AssertionFailure() << "not made";
    if (!item->isVisible())
        return ::testing::AssertionFailure() << item->objectName().toStdString() << " hidden";
    const QRectF box = scene_box(item);
    const QRectF room = scene_box(container).adjusted(-0.5, -0.5, 0.5, 0.5);
    if (room.contains(box)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << item->objectName().toStdString() << " is drawn at x " << box.left() << " to " << box.right()
           << ", y " << box.top() << " to " << box.bottom() << "; " << container->objectName().toStdString()
           << " holds x " << room.left() << " to " << room.right() << ", y " << room.top() << " to "
           << room.bottom();
}

// A one-line label drawn within `container`: its box lies inside it, and its text is either cut (Qt
// draws the ellipsis then) or no wider than the box.
inline ::testing::AssertionResult label_fits(const QQuickItem* label, const QQuickItem* container) {
    if (auto inside = wholly_inside(label, container); !inside) return inside;
    if (label->property("truncated").toBool()) return ::testing::AssertionSuccess() << "cut";
    const double drawn = label->property("contentWidth").toDouble();
    if (drawn <= label->width() + 0.5) return ::testing::AssertionSuccess() << "whole";
    return ::testing::AssertionFailure() << label->objectName().toStdString() << "'s text is " << drawn
                                         << " px wide in a box of " << label->width() << " px, uncut";
}

// The text `label` (a one-line Text) draws in its box: where it is cut, the text its ellipsis leaves,
// at the end, the start or in the middle by its elide mode.
inline QString drawn_text(const QQuickItem* label) {
    const QString text = label->property("text").toString();
    if (!label->property("truncated").toBool()) return text;
    const double room = label->width() - label->property("leftPadding").toDouble() -
                        label->property("rightPadding").toDouble();
    return QFontMetricsF(label->property("font").value<QFont>())
        .elidedText(text, static_cast<Qt::TextElideMode>(label->property("elide").toInt()), room);
}

}  // namespace test_support
