import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds

// One text channel of the column; a click opens it.
Basic.AbstractButton {
    id: row

    required property ColumnView column
    required property string channelId
    required property string elementId
    required property string name
    required property bool selected
    required property bool lit
    required property string mark
    required property string unreadText
    readonly property color ink: selected || hovered || lit ? Tokens.colors.textPrimary : Tokens.colors.textSecondary

    objectName: elementId
    implicitHeight: Kit.rem(2)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    checked: selected
    Accessible.role: Accessible.Button
    Accessible.name: name
    onClicked: column.open_channel(channelId)

    background: Rectangle {
        radius: Tokens.radii.sm
        color: row.selected ? Tokens.colors.surface3 : row.hovered ? Tokens.colors.surface2 : "transparent"
        FocusRings { visible: row.visualFocus; radius: parent.radius }
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Kit.rem(0.625)
        anchors.rightMargin: Kit.rem(0.625)
        spacing: Kit.rem(0.5)
        KitIcon { path: "icons/hash.svg"; size: Kit.rem(0.9375); color: Tokens.colors.textMuted }
        Text {
            objectName: row.elementId + "-name"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: row.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.875)
            font.weight: row.selected ? 500 : row.lit ? 600 : 400
            color: row.ink
        }
        CountBadge { visible: row.mark === "mention"; text: "!" }
        Row {
            objectName: row.elementId + "-unread"
            visible: row.mark === "unread"
            spacing: Kit.rem(0.375)
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.unreadText
                textFormat: Text.PlainText
                font.family: Tokens.fonts.mono
                font.pixelSize: Kit.rem(0.6875)
                font.weight: 500
                color: Tokens.colors.textSecondary
            }
            UnreadDot { anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
