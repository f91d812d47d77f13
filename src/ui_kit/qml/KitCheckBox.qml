import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A checkbox with its label on the right.
Basic.CheckBox {
    id: control

    spacing: Kit.rem(0.5)
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)
    Accessible.name: text

    indicator: Rectangle {
        implicitWidth: Kit.rem(1)
        implicitHeight: Kit.rem(1)
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        radius: Math.min(Kit.radius / 2, width / 4)
        color: control.checked ? Kit.colors["primary.background"] : Kit.colors["background"]
        border.width: 1
        border.color: control.checked ? Kit.colors["primary.background"] : Kit.colors["muted.foreground"]
        // The kit's ring round the box, parted from it by the page's colour: a checked box is filled with
        // the ring's own colour.
        FocusRings { visible: control.visualFocus }

        // The check mark: two strokes, drawn without a font so no glyph can be missing.
        Item {
            anchors.centerIn: parent
            width: parent.width * 0.6
            height: parent.height * 0.6
            visible: control.checked
            Rectangle {
                x: parent.width * 0.05; y: parent.height * 0.52
                width: parent.width * 0.42; height: 2; radius: 1
                rotation: 45; transformOrigin: Item.Left
                color: Kit.colors["primary.foreground"]
            }
            Rectangle {
                x: parent.width * 0.33; y: parent.height * 0.82
                width: parent.width * 0.8; height: 2; radius: 1
                rotation: -50; transformOrigin: Item.Left
                color: Kit.colors["primary.foreground"]
            }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Kit.colors["foreground"]
    }
}
