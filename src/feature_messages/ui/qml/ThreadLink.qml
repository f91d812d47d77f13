import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// Under a message with replies: the last replier's face, the count of replies, and who replied last
// and when. A stop of the row's own Tab walk; a click, Space or Enter opens the thread.
// As wide as what it says, up to `maximumWidth`: a long last replier is then cut in the middle of the
// line, where the name stands, so the time at its end stays in sight.
Item {
    id: link

    property real maximumWidth: Infinity

    required property string repliesText
    required property string lastReplyText
    required property string lastReplyAuthorName
    required property bool lastReplyAuthorIsMe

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
            spacing: Kit.rem(0.5)
            Initials {
                Layout.minimumWidth: implicitWidth
                name: link.lastReplyAuthorName
                size: 1.25
                branded: link.lastReplyAuthorIsMe
            }
            Text {
                objectName: "thread-replies"
                Layout.minimumWidth: implicitWidth
                text: link.repliesText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.75)
                font.weight: 600
                color: Tokens.colors.textPrimary
            }
            RowLabel {
                objectName: "thread-last"
                text: link.lastReplyText
                elide: Text.ElideMiddle
                font.pixelSize: Kit.rem(0.75)
                color: linkArea.containsMouse ? Tokens.colors.textPrimary : Tokens.colors.textSecondary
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
