#pragma once

#include <QtQml/qqml.h>

#include "feature_room/room_bar_view.h"
#include "feature_room/stage_layout.h"
#include "feature_room/stage_view.h"
#include "feature_room/transmit_sheet.h"

// The room's view-models as Tavix.Room's files see them: types QML cannot make, so that qmllint checks
// what a file reads of its `view`. They live in feature_room, which knows no QML.
namespace feature_room::ui {

struct RoomBarViewForeign {
    Q_GADGET
    QML_FOREIGN(feature_room::RoomBarView)
    QML_NAMED_ELEMENT(RoomBarView)
    QML_UNCREATABLE("the Shell makes it")
};

struct StageViewForeign {
    Q_GADGET
    QML_FOREIGN(feature_room::StageView)
    QML_NAMED_ELEMENT(StageView)
    QML_UNCREATABLE("the Shell makes it")
};

struct TransmitSheetForeign {
    Q_GADGET
    QML_FOREIGN(feature_room::TransmitSheet)
    QML_NAMED_ELEMENT(TransmitSheet)
    QML_UNCREATABLE("Transmit opens it")
};

// The stage's layouts by name: StageLayout.Grid, StageLayout.Focus, StageLayout.SideBySide.
namespace StageLayoutForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(feature_room)
QML_NAMED_ELEMENT(StageLayout)
}  // namespace StageLayoutForeign

}  // namespace feature_room::ui
