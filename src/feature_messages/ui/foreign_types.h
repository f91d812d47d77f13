#pragma once

#include <QObject>
#include <QQmlEngine>

#include "feature_messages/messages_types.h"
#include "feature_messages/messages_view.h"
#include "feature_messages/row_roles.h"

// The plain library's types its QML reads, registered here: the library knows no QML module.
namespace feature_messages::ui {

struct MessagesViewForeign {
    Q_GADGET
    QML_FOREIGN(feature_messages::MessagesView)
    QML_NAMED_ELEMENT(MessagesView)
    QML_UNCREATABLE("the Shell makes it")
};

// Enums only: `SidePanel.Thread`, `Delivery.Failed`.
namespace SidePanelForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(feature_messages::side_panel)
QML_NAMED_ELEMENT(SidePanel)
}  // namespace SidePanelForeign

namespace DeliveryForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(feature_messages::delivery)
QML_NAMED_ELEMENT(Delivery)
}  // namespace DeliveryForeign

}  // namespace feature_messages::ui
