import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n

// One person in a room of the column; it does nothing when clicked.
Item {
    id: row

    required property string elementId
    required property string label
    required property string avatarName
    required property bool isMe
    required property bool micOff
    required property bool live

    objectName: elementId
    implicitHeight: Kit.rem(1.625)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Kit.rem(0.125)
        anchors.rightMargin: Kit.rem(0.125)
        spacing: Kit.rem(0.5)
        Initials { name: row.avatarName; size: 1.25; branded: row.isMe }
        // As wide as the name where it fits, else what the row leaves it, cut with an ellipsis: the marks
        // after it stay in the row.
        Text {
            objectName: row.elementId + "-name"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: row.label
            textFormat: Text.PlainText
            // Beside the avatar, as the interface reads, in either direction.
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.8125)
            color: Tokens.colors.textSecondary
        }
        KitIcon {
            visible: row.micOff
            path: "icons/mic-off.svg"
            size: Kit.rem(0.8125)
            color: Tokens.colors.textMuted
        }
        Item { Layout.fillWidth: true }
        LiveBadge {
            objectName: row.elementId + "-live"
            visible: row.live
            label: I18n.t("guilds.live", I18n.revision)
        }
    }
}
