import QtQuick
import Tavix.Kit
import Tavix.I18n

// The eyelid over the person's paused stream: two lids grow from the top and bottom edges until they
// meet in the middle, and "paused" shows once they are nearly shut. An eyelid made while `closed`
// starts shut, without motion. Only the lids' outer corners are rounded with `radius`.
Item {
    id: eyelid

    property string elementId: ""
    property real radius: 0
    property bool closed: false
    property real progress: closed ? 1 : 0
    property bool ready: false

    anchors.fill: parent

    Behavior on progress {
        enabled: eyelid.ready
        NumberAnimation {
            duration: 420
            easing.type: Easing.BezierSpline
            easing.bezierCurve: Tokens.easings.inOutQuart
        }
    }
    Component.onCompleted: ready = true

    // Each lid clips a rounded box that runs a radius past its meeting edge, so that edge is square.
    Item {
        objectName: eyelid.elementId + "-top"
        anchors.top: parent.top
        width: parent.width
        height: eyelid.progress * 0.5 * parent.height
        clip: true
        Rectangle {
            width: parent.width
            height: parent.height + eyelid.radius
            radius: eyelid.radius
            color: Tokens.colors.stageMark
        }
    }
    Item {
        objectName: eyelid.elementId + "-bottom"
        anchors.bottom: parent.bottom
        width: parent.width
        height: eyelid.progress * 0.5 * parent.height
        clip: true
        Rectangle {
            y: -eyelid.radius
            width: parent.width
            height: parent.height + eyelid.radius
            radius: eyelid.radius
            color: Tokens.colors.stageMark
        }
    }
    Text {
        objectName: eyelid.elementId + "-label"
        anchors.centerIn: parent
        visible: eyelid.progress > 0.9
        text: I18n.t("room.transmit.tile.paused", I18n.revision)
        textFormat: Text.PlainText
        font.family: Tokens.fonts.display
        font.weight: 800
        font.pixelSize: Kit.rem(2.25)
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize
        color: Tokens.colors.stageMarkPupil
    }
}
