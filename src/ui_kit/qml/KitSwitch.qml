import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// An on/off switch with its label on the right, cut with an ellipsis where the switch is narrower than
// it (its accessible name stays whole).
Basic.Switch {
    id: control

    spacing: Kit.rem(0.5)
    padding: 0
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)
    Accessible.name: text

    indicator: Rectangle {
        implicitWidth: Kit.rem(2.25)
        implicitHeight: Kit.rem(1.25)
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: control.checked ? Kit.colors["primary.background"] : Kit.colors["switch.background"]

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: control.checked ? Kit.colors["primary.foreground"] : Kit.colors["switch.thumb.background"]
            Behavior on x { NumberAnimation { duration: 120 } }
        }
        // The kit's ring round the track, parted from it by the page's colour: the checked track is as
        // dark (light theme) or as yellow (dark theme) as the ring itself.
        FocusRings { visible: control.visualFocus }
    }

    contentItem: Text {
        objectName: control.objectName !== "" ? control.objectName + "-label" : ""
        leftPadding: control.text !== "" ? control.indicator.width + control.spacing : control.indicator.width
        verticalAlignment: Text.AlignVCenter
        text: control.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        maximumLineCount: 1
        font: control.font
        color: Kit.colors["foreground"]
    }
}
