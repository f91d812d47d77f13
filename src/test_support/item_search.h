#pragma once

#include <QQuickItem>
#include <QString>

namespace test_support {

// The first item named `name` at or below `item`. Walks the item tree, since Repeater and Loader items
// are not QObject children of the root.
inline QQuickItem* find_item(QQuickItem* item, const QString& name) {
    if (item == nullptr || item->objectName() == name) return item;
    for (auto* child : item->childItems()) {
        if (auto* found = find_item(child, name)) return found;
    }
    return nullptr;
}

}  // namespace test_support
