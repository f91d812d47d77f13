import QtQuick
import Tavix.Kit

// The pill that marks something as live; `stage` draws it with the stage roles.
Rectangle {
    id: badge

    property string label: ""
    property bool stage: false
    readonly property color ink: stage ? Tokens.colors.stageLive : Tokens.colors.live

    implicitWidth: row.implicitWidth + 2 * Kit.rem(0.4375)
    implicitHeight: Kit.rem(1.125)
    radius: height / 2
    color: stage ? Tokens.colors.stageLiveSoft : Tokens.colors.liveSoft

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Kit.rem(0.3125)
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Kit.rem(0.375)
            height: width
            radius: width / 2
            color: badge.ink
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.label.toUpperCase()
            textFormat: Text.PlainText
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.625)
            font.weight: 700
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize
            color: badge.ink
        }
    }
}
