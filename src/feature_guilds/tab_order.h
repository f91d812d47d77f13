#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>

namespace feature_guilds {

// Tab walks an item's children in the order they were added, and a list view adds a line made as it
// scrolls in from above after the others: this puts the made lines back in the list's order.
class TabOrder final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit TabOrder(QObject* parent = nullptr) : QObject(parent) {}

    // `items`, siblings, in the order Tab should reach them.
    Q_INVOKABLE void restack(const QVariantList& items) const;
};

}  // namespace feature_guilds
