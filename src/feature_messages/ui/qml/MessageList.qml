import QtQuick
import Tavix.Kit
import Tavix.I18n
import QtQuick.Controls.Basic as Basic

// The conversation's rows, newest at the bottom. It opens at the end, stays there while new rows come
// in as long as the person was at the end, and offers "jump to latest" while they are not.
ListView {
    id: list

    required property var view
    // At the end unless the person scrolled away from it.
    property bool pinned: true
    property bool positioning: false

    // Rows of unknown height are estimated until built, so a jump to the end can land short: it is
    // repeated, a frame apart, until the list really is at its end.
    function scrollToEnd() {
        pinned = true
        positioning = true
        endTries = 8
        positionViewAtEnd()
        endTimer.restart()
    }
    property int endTries: 0

    Timer {
        id: endTimer
        interval: 0
        onTriggered: {
            list.positionViewAtEnd()
            if (!list.atYEnd && --list.endTries > 0) restart()
            else list.positioning = false
        }
    }

    objectName: "message-list"
    model: view.messages
    clip: true
    topMargin: Kit.rem(1)
    // The space under the newest row is a footer: positionViewAtEnd leaves margins out.
    footer: Item { height: Kit.rem(0.5) }
    reuseItems: true
    boundsBehavior: Flickable.StopAtBounds
    Basic.ScrollBar.vertical: Basic.ScrollBar {
        id: scrollBar
        objectName: "message-scrollbar"
    }

    // Only the person's own scrolling decides whether the list stays at the end.
    onContentYChanged: if (!positioning && (moving || scrollBar.pressed)) pinned = atYEnd
    onMovementEnded: pinned = atYEnd
    onContentHeightChanged: if (pinned && !moving && !positioning) scrollToEnd()
    onHeightChanged: if (pinned && !positioning) scrollToEnd()
    onCountChanged: if (pinned && !positioning) scrollToEnd()

    WheelHandler {
        // The wheel moves the list without a flick: read the position once it has moved.
        onWheel: Qt.callLater(function() { list.pinned = list.atYEnd })
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        target: null
    }

    // The row's roles reach it by name.
    delegate: MessageRow {
        x: Kit.rem(0.75)
        width: ListView.view.width - 2 * Kit.rem(0.75)
        view: list.view
    }

    KitButton {
        objectName: "jump-to-latest"
        visible: !list.atYEnd && list.count > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Kit.rem(0.75)
        size: Kit.Small
        icon.source: "image://tavix/icons/arrow-down.svg"
        text: I18n.t("messages.jump_to_latest", I18n.revision)
        onClicked: list.scrollToEnd()
    }
}
