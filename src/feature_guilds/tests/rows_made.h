#pragma once

#include <QQuickItem>
#include <QString>

namespace feature_guilds::testing {

// The column's room headers and channel rows that exist at or below `item`.
inline int rows_made(const QQuickItem* item) {
    const QString name = item->objectName();
    const bool row = (name.startsWith(QLatin1String("column-room-")) ||
                      name.startsWith(QLatin1String("column-channel-"))) &&
                     !name.endsWith(QLatin1String("-name")) && !name.endsWith(QLatin1String("-summary"));
    int made = row ? 1 : 0;
    for (const auto* child : item->childItems()) made += rows_made(child);
    return made;
}

}  // namespace feature_guilds::testing
