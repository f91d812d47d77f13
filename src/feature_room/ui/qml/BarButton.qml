import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// An icon button of the room bar: 2.5 rem square with a tooltip that is also its accessible name; on
// warning colours while `warn` is set.
Basic.AbstractButton {
    id: control

    property string iconPath: ""
    property string tooltip: ""
    property bool warn: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitWidth: Kit.rem(2.5)
    implicitHeight: Kit.rem(2.5)
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    contentItem: Item {
        KitIcon {
            anchors.centerIn: parent
            path: control.iconPath
            size: Kit.rem(1.125)
            color: control.warn ? Tokens.colors.destructive : Tokens.colors.textPrimary
        }
    }

    background: Rectangle {
        radius: Tokens.radii.md
        color: control.warn ? Tokens.colors.destructiveSoft
                            : control.hovered ? Tokens.colors.surface4 : Tokens.colors.surface3
        FocusRings { visible: control.visualFocus }
    }

    HoverToolTip {
        shown: control.hovered && control.tooltip !== ""
        text: control.tooltip
    }
}
