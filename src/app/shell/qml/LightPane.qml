import QtQuick
import Tavix.Kit

// A side pane that dims in stage mode unless hovered or holding the focus.
FocusScope {
    id: pane
    default property alias content: holder.data
    height: parent ? parent.height : 0
    opacity: Tokens.stageMode && !pane.activeFocus && !hover.hovered ? 0.78 : 1.0

    HoverHandler { id: hover }
    Item { id: holder; anchors.fill: parent }
}
