pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit
import Tavix.Guilds

// One server of the rail: its initials, the mascot's eyes over the top-right corner, the live count
// and the unread mark on the bottom corners, and the peek card with the summary while the pointer
// rests on it. Everything it shows is a role of the rail's server list.
Item {
    id: server

    required property RailView rail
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
        objectName: server.elementId
        y: Kit.rem(0.625)
        label: server.label
        selected: server.selected
        tooltip: false
        onClicked: server.rail.open_server(server.serverId)

        Text {
            anchors.centerIn: parent
            text: server.initials
            textFormat: Text.PlainText
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.75)
            font.weight: 700
            lineHeightMode: Text.FixedHeight
            lineHeight: font.pixelSize
            color: button.ink
        }
        Eyes {
            objectName: server.eyesId
            elementId: server.eyesId
            anchors.top: parent.top
            anchors.topMargin: -Kit.rem(0.75)
            anchors.right: parent.right
            anchors.rightMargin: -Kit.rem(0.25)
            size: 1.375
            mode: server.eyesMode
            opening: server.opening
        }
        Rectangle {
            objectName: server.elementId + "-live"
            visible: server.liveCount > 0
            anchors.right: parent.right
            anchors.rightMargin: -Kit.rem(0.4375) - 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -Kit.rem(0.3125) - 2
            width: liveBadge.width + 4
            height: liveBadge.height + 4
            radius: height / 2
            color: Tokens.colors.surface1
            // Beside the unread mark, never under it: a count too long for the room between is cut.
            CountBadge {
                id: liveBadge
                anchors.centerIn: parent
                maximumWidth: unreadMark.visible
                    ? button.width + Kit.rem(0.4375) + 2 - (unreadMark.x + unreadMark.width) - 4 : Infinity
                text: server.liveText
                tone: CountBadge.Live
                small: true
            }
        }
        Rectangle {
            id: unreadMark
            objectName: server.elementId + "-mark"
            visible: server.mark !== ""
            anchors.left: parent.left
            anchors.leftMargin: -Kit.rem(0.3125) - 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: -Kit.rem(0.3125) - 2
            width: (server.mark === "mention" ? mentionBadge.width : dot.width) + 4
            height: (server.mark === "mention" ? mentionBadge.height : dot.height) + 4
            radius: server.mark === "mention" ? height / 2 : Kit.rem(0.1875) + 2
            color: Tokens.colors.surface1
            CountBadge { id: mentionBadge; anchors.centerIn: parent; visible: server.mark === "mention"; text: "!"; small: true }
            UnreadDot { id: dot; anchors.centerIn: parent; visible: server.mark === "dot" }
        }
    }

    // The peek card opens 300 ms after the pointer comes to rest and closes 300 ms after it leaves. It is
    // made the first time it opens: most servers are never peeked at. It is made from its component
    // directly, since a Loader may not make this file's bound components.
    property KitPopover peek: null
    readonly property bool peekOpened: peek !== null && peek.opened
    // Read by the card's rows by value: a row whose server leaves the rail is let go after its parent.
    readonly property real peekWidth: Kit.rem(13)
    // Set by Escape: the card stays closed until the pointer leaves and comes back.
    property bool peekDismissed: false
    // A dialog taking the keys (the palette opened over the card) dismisses it too, so that Escape then
    // goes to the dialog.
    readonly property Item keysHolder: Window.activeFocusItem
    onKeysHolderChanged: if (peekOpened) dismissPeek()
    function dismissPeek() {
        peekDismissed = true
        peek.close()
    }
    HoverHandler { id: hover; onHoveredChanged: if (!hovered) server.peekDismissed = false }
    Timer {
        interval: 300
        running: hover.hovered && !server.peekOpened && !server.peekDismissed
        onTriggered: {
            if (server.peek === null) server.peek = peekCard.createObject(server)
            server.peek.openBeside(button)
        }
    }
    Timer { interval: 300; running: !hover.hovered && server.peekOpened; onTriggered: server.peek.close() }
    Shortcut {
        sequence: "Escape"
        enabled: server.peekOpened
        onActivated: server.dismissPeek()
    }
    Component {
        id: peekCard
        KitPopover {
            side: PopupPlacement.After
            gap: Kit.rem(0.75)
            // Not CloseOnEscape: Qt Quick then blocks every window shortcut (Ctrl+Q, Ctrl+K) while the card
            // shows, and the card, which never has the keys, would not see the Escape anyway.
            closePolicy: Basic.Popup.CloseOnPressOutside
            contentItem: Column {
                objectName: server.peekId
                width: server.peekWidth
                spacing: Kit.rem(0.25)
                Text {
                    width: server.peekWidth
                    text: server.name
                    textFormat: Text.PlainText
                    // Level with the lines under it, whichever way the name runs.
                    horizontalAlignment: Text.AlignLeft
                    maximumLineCount: 1
                    elide: Text.ElideRight
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.875)
                    font.weight: 600
                    color: Tokens.colors.textPrimary
                }
                Repeater {
                    model: server.summary
                    Text {
                        required property var modelData
                        width: server.peekWidth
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
}
