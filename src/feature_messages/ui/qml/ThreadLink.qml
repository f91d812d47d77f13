import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n

// Under a message with replies: the last replier's face, the count of replies, and who replied last
// and when. A stop of the row's own Tab walk; a click, Space or Enter opens the thread.
// As wide as what it says, up to `maximumWidth`: a long last replier is then cut with "…" and what
// follows the name in the sentence (the time) stays whole after it.
Item {
    id: link

    required property string repliesText
    required property string lastReplyText
    required property string lastReplyAuthorName
    required property bool lastReplyAuthorIsMe

    property real maximumWidth: Infinity
    // Where the sentence goes on after the name: the catalog's text after the name, found from the end
    // of the sentence; its length when the sentence is not one of them.
    readonly property int tailStart: {
        const sentence = link.lastReplyText
        for (const key of ["messages.last_reply", "messages.last_reply_now"]) {
            const filled = I18n.tArgs(key, { name: "\u0001", time: "\u0002" }, I18n.revision)
            const name = filled.indexOf("\u0001")
            if (name < 0)
                continue
            const rest = filled.substring(name + 1)
            const time = rest.indexOf("\u0002")
            const after = time < 0 ? rest : rest.substring(0, time)
            const at = sentence.lastIndexOf(after)
            if (after !== "" && at > 0 && (time >= 0 || at + after.length === sentence.length))
                return at
        }
        return sentence.length
    }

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
                text: link.lastReplyText.substring(0, link.tailStart)
                // A sentence of no known shape keeps both its ends.
                elide: lastTail.text === "" ? Text.ElideMiddle : Text.ElideRight
                font.pixelSize: Kit.rem(0.75)
                color: linkArea.containsMouse ? Tokens.colors.textPrimary : Tokens.colors.textSecondary
            }
            Text {
                id: lastTail
                objectName: "thread-last-tail"
                visible: text !== ""
                Layout.minimumWidth: implicitWidth
                text: link.lastReplyText.substring(link.tailStart)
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
