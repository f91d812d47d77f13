import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// One server of the rail: its initials, the mascot's eyes over the top-right corner, the live count
// and the unread mark on the bottom corners, and the peek card with the summary while the pointer
// rests on it. Everything it shows is a role of the rail's server list.
Item {
    id: item

    required property var rail
    required property string serverId
    required property string elementId
    required property string eyesId
    required property string peekId
    required property string name
    required property string initials
    required property string label
    required property bool selected
    required property int eyesMode
    required property double opening
    required property double liveCount
    required property string liveText
    required property string mark
    required property var summary

    implicitWidth: Kit.rem(2.5)
    implicitHeight: Kit.rem(2.5 + 0.625)

    RailButton {
        id: button
        objectName: item.elementId
        y: Kit.rem(0.625)
        label: item.label
        selected: item.selected
        tooltip: false
        onClicked: item.rail.open_server(item.serverId)

        Text {
            anchors.centerIn: parent
            text: item.initials
            textFormat: Text.PlainText
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.75)
            font.weight: 700
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize
            color: button.ink
        }
        Eyes {
            objectName: item.eyesId
            elementId: item.eyesId
            anchors.top: parent.top
            anchors.topMargin: -Kit.rem(0.75)
            anchors.right: parent.right
            anchors.rightMargin: -Kit.rem(0.25)
            size: 1.375
            mode: item.eyesMode
            opening: item.opening
        }
        Rectangle {
            visible: item.liveCount > 0
            anchors.right: parent.right
            anchors.rightMargin: -Kit.rem(0.4375) - 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -Kit.rem(0.3125) - 2
            width: liveBadge.width + 4
            height: liveBadge.height + 4
            radius: height / 2
            color: Tokens.colors.surface1
            CountBadge { id: liveBadge; anchors.centerIn: parent; text: item.liveText; tone: CountBadge.Live; small: true }
        }
        Rectangle {
            visible: item.mark !== ""
            anchors.left: parent.left
            anchors.leftMargin: -Kit.rem(0.3125) - 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -Kit.rem(0.3125) - 2
            width: (item.mark === "mention" ? mentionBadge.width : dot.width) + 4
            height: (item.mark === "mention" ? mentionBadge.height : dot.height) + 4
            radius: item.mark === "mention" ? height / 2 : Kit.rem(0.1875) + 2
            color: Tokens.colors.surface1
            CountBadge { id: mentionBadge; anchors.centerIn: parent; visible: item.mark === "mention"; text: "!"; small: true }
            UnreadDot { id: dot; anchors.centerIn: parent; visible: item.mark === "dot" }
        }
    }

    // The peek card opens 300 ms after the pointer comes to rest and closes 300 ms after it leaves.
    HoverHandler { id: hover }
    Timer { interval: 300; running: hover.hovered && !peek.opened; onTriggered: peek.open() }
    Timer { interval: 300; running: !hover.hovered && peek.opened; onTriggered: peek.close() }
    Basic.Popup {
        id: peek
        x: button.width + Kit.rem(0.75)
        y: button.y
        margins: Kit.rem(0.5)
        padding: Kit.rem(0.75)
        closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside
        background: KitSurface {}
        contentItem: Column {
            objectName: item.peekId
            width: Kit.rem(13)
            spacing: Kit.rem(0.25)
            Text {
                width: parent.width
                text: item.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                font.weight: 600
                color: Tokens.colors.textPrimary
            }
            Repeater {
                model: item.summary
                Text {
                    required property var modelData
                    width: parent.width
                    text: modelData.text
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    font.weight: modelData.live ? 600 : 400
                    color: modelData.live ? Tokens.colors.live : Tokens.colors.textSecondary
                }
            }
        }
    }
}
