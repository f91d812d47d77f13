import QtQuick
import Tavix.Kit

// Under a message with replies: the last replier's face, the count of replies, and who replied last
// and when. A stop of the row's own Tab walk; a click, Space or Enter opens the thread.
Item {
    id: link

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
        width: linkRow.implicitWidth + Kit.rem(0.25) + Kit.rem(0.625)
        height: Kit.rem(1.75)
        radius: height / 2
        color: linkArea.containsMouse ? Tokens.colors.surface3 : "transparent"
        property bool rowStop: true
        Accessible.role: Accessible.Button
        Accessible.name: link.repliesText
        Keys.onSpacePressed: link.openThreadChosen()
        Keys.onReturnPressed: link.openThreadChosen()
        FocusRings { visible: threadLink.activeFocus }

        Row {
            id: linkRow
            x: Kit.rem(0.25)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Kit.rem(0.5)
            Initials {
                anchors.verticalCenter: parent.verticalCenter
                name: link.lastReplyAuthorName
                size: 1.25
                branded: link.lastReplyAuthorIsMe
            }
            Text {
                objectName: "thread-replies"
                anchors.verticalCenter: parent.verticalCenter
                text: link.repliesText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.75)
                font.weight: 600
                color: Tokens.colors.textPrimary
            }
            Text {
                objectName: "thread-last"
                anchors.verticalCenter: parent.verticalCenter
                text: link.lastReplyText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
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
