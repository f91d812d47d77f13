import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// The rail's square button, 2.5 rem with the plate radius: `label` is its accessible name and, unless
// `tooltip` is off, its tooltip (`tooltipText` when a button says more there); `themed` takes the kit
// theme's background. Children sit on top.
Basic.AbstractButton {
    id: button

    property string label: ""
    property bool selected: false
    property bool themed: false
    property bool tooltip: true
    property string tooltipText: label
    property string iconPath: ""
    readonly property color ink: selected || hovered ? Tokens.colors.textPrimary : Tokens.colors.textSecondary

    implicitWidth: Kit.rem(2.5)
    implicitHeight: Kit.rem(2.5)
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: label

    background: Rectangle {
        radius: Tokens.radii.plate
        color: button.selected ? Tokens.colors.surface4
             : button.hovered ? Tokens.colors.surface3
             : button.themed ? Kit.colors["secondary.background"] : Tokens.colors.surface2

        Rectangle {
            anchors.fill: parent
            visible: button.selected
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Tokens.colors.brand
        }
        // Told apart from the selection's brand frame: both would be yellow (dark) or dark (light).
        FocusRings {
            visible: button.visualFocus
            radius: parent.radius
            surface: Tokens.colors.surface1
            selection: Tokens.colors.brand
        }
    }

    KitIcon {
        anchors.centerIn: parent
        visible: button.iconPath !== ""
        path: button.iconPath
        size: Kit.rem(1.125)
        color: button.ink
    }
    HoverToolTip {
        objectName: "rail-tooltip"
        shown: button.tooltip && button.hovered && button.tooltipText !== ""
        text: button.tooltipText
    }
}
