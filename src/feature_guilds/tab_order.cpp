#include "feature_guilds/tab_order.h"

#include <QQuickItem>

namespace feature_guilds {

void TabOrder::restack(const QVariantList& items) const {
    QQuickItem* before = nullptr;
    for (const QVariant& value : items) {
        auto* item = qobject_cast<QQuickItem*>(value.value<QObject*>());
        if (item == nullptr) continue;
        if (before != nullptr && before->parentItem() == item->parentItem()) item->stackAfter(before);
        before = item;
    }
}

}  // namespace feature_guilds
