import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// A button of the stage: an icon and a text on its own colours, with the kit's focus ring and an
// optional tooltip. Icon-only when it has no text. Its ring is drawn on the stage's colour, which stays dark
// whatever the theme: on the page's background colour it would take a light page's dark ring.
Basic.AbstractButton {
    id: control

    property string iconPath: ""
    property real iconSize: Kit.rem(0.875)
    property string label: ""
    property string tooltip: ""
    property color fill: "transparent"
    property color hoverFill: fill
    property color ink: Tokens.colors.stageText
    property color hoverInk: ink
    property real radius: Tokens.radii.sm
    property real textSize: Kit.rem(0.75)
    property int weight: Font.Normal
    property real sidePadding: Kit.rem(0.625)
    readonly property color shownInk: hovered ? hoverInk : ink

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: Kit.rem(1.75)
    implicitWidth: label === "" ? implicitHeight : row.implicitWidth + 2 * sidePadding
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : tooltip

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: Kit.rem(0.375)
            KitIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.iconPath !== ""
                path: control.iconPath
                size: control.iconSize
                color: control.shownInk
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.label !== ""
                text: control.label
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: control.textSize
                font.weight: control.weight
                color: control.shownInk
            }
        }
    }

    background: Rectangle {
        radius: control.radius
        color: control.hovered ? control.hoverFill : control.fill
        FocusRings { visible: control.visualFocus; surface: Tokens.colors.stage }
    }

    HoverToolTip {
        shown: control.hovered && control.tooltip !== ""
        text: control.tooltip
    }
}
