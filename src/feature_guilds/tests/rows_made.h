#pragma once

#include <QQuickItem>
#include <QString>

namespace feature_guilds::testing {

// The column's lines made at or below `item` that are room blocks or channel rows (a row's own parts, such as
// a channel's unread badge, are not rows of their own).
inline int rows_made(const QQuickItem* item) {
    if (item->objectName() == QLatin1String("column-line")) {
        const QString kind = item->property("kind").toString();
        return kind == QLatin1String("room") || kind == QLatin1String("channel") ? 1 : 0;
    }
    int made = 0;
    for (const auto* child : item->childItems()) made += rows_made(child);
    return made;
}

}  // namespace feature_guilds::testing
