import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// Under a message with replies: the last replier's face, the count of replies, and who replied last
// and when. A stop of the row's own Tab walk; a click, Space or Enter opens the thread.
// As wide as what it says, up to `maximumWidth`: a long last replier is then cut with "…" and what
// follows the name in the sentence (the time) stays whole after it.
Item {
    id: link

    required property string repliesText
    // The sentence of who replied last, parted after the name: the head is cut, the tail never.
    required property string lastReplyHead
    required property string lastReplyTail
    required property string lastReplyAuthorName
    required property bool lastReplyAuthorIsMe

    property real maximumWidth: Infinity
    signal openThreadChosen()

    implicitWidth: threadLink.width
    implicitHeight: threadLink.height + Kit.rem(0.25)

    Rectangle {
        id: threadLink
        objectName: "thread-link"
        y: Kit.rem(0.25)
        readonly property real padding: Kit.rem(0.25) + Kit.rem(0.625)
        width: Math.min(Math.ceil(linkRow.implicitWidth) + padding, link.maximumWidth)
        height: Kit.rem(1.75)
        radius: height / 2
        color: linkArea.containsMouse ? Tokens.colors.surface3 : "transparent"
        property bool rowStop: true
        Accessible.role: Accessible.Button
        Accessible.name: link.repliesText
        Keys.onSpacePressed: link.openThreadChosen()
        Keys.onReturnPressed: link.openThreadChosen()
        FocusRings { visible: threadLink.activeFocus }

        RowLayout {
            id: linkRow
            x: Kit.rem(0.25)
            width: Math.max(0, threadLink.width - threadLink.padding)
            anchors.verticalCenter: parent.verticalCenter
            // The sentence's two labels meet without a gap.
            spacing: 0
            Initials {
                Layout.minimumWidth: implicitWidth
                Layout.rightMargin: Kit.rem(0.5)
                name: link.lastReplyAuthorName
                size: 1.25
                branded: link.lastReplyAuthorIsMe
            }
            Text {
                objectName: "thread-replies"
                Layout.minimumWidth: implicitWidth
                Layout.rightMargin: Kit.rem(0.5)
                text: link.repliesText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.75)
                font.weight: 600
                color: Tokens.colors.textPrimary
            }
            RowLabel {
                id: lastReply
                objectName: "thread-last"
                text: link.lastReplyHead
                font.pixelSize: Kit.rem(0.75)
                color: linkArea.containsMouse ? Tokens.colors.textPrimary : Tokens.colors.textSecondary
            }
            Text {
                id: lastTail
                objectName: "thread-last-tail"
                visible: text !== ""
                Layout.minimumWidth: implicitWidth
                text: link.lastReplyTail
                textFormat: Text.PlainText
                font: lastReply.font
                color: lastReply.color
            }
        }
        MouseArea {
            id: linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.openThreadChosen()
        }
    }
}
