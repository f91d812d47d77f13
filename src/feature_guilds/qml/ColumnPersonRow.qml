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
        RowLabel {
            objectName: row.elementId + "-name"
            text: row.label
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
