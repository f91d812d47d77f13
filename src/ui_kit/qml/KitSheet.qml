import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T

// A modal panel that slides in from the window's right edge (or the edge given).
Basic.Drawer {
    id: control

    edge: Qt.RightEdge
    modal: true
    // The Basic drawer sets its per-edge paddings itself, so all four are named.
    topPadding: Kit.rem(1.25)
    bottomPadding: Kit.rem(1.25)
    leftPadding: Kit.rem(1.25)
    rightPadding: Kit.rem(1.25)
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)

    background: Rectangle {
        color: Kit.colors["popover.background"]
        Rectangle {
            width: 1
            height: parent.height
            x: control.edge === Qt.RightEdge ? 0 : parent.width - 1
            color: Kit.colors["border"]
        }
    }

    T.Overlay.modal: Rectangle { color: Kit.colors["overlay"] }
}
