import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds

// One "For you" row: what happened, the quoted message and where; a click opens the channel or the
// conversation.
Basic.AbstractButton {
    id: row

    required property HomeView home
    required property string key
    required property string elementId
    required property string whereId
    required property string kind
    required property string title
    required property string quote
    required property string where
    required property string label
    required property string avatarName
    required property string iconPath

    objectName: elementId
    implicitHeight: content.implicitHeight + 2 * Kit.rem(0.625)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: label
    onClicked: home.open_activity(key)

    background: Rectangle {
        radius: Tokens.radii.md
        color: row.hovered ? Tokens.colors.surface2 : Tokens.colors.surface1
        FocusRings { visible: row.visualFocus; radius: parent.radius }
    }
    contentItem: Item {
        RowLayout {
            id: content
            anchors.fill: parent
            anchors.leftMargin: Kit.rem(0.75)
            anchors.rightMargin: Kit.rem(0.75)
            spacing: Kit.rem(0.75)
            Initials { visible: row.kind === "mention"; name: row.avatarName; size: 2 }
            KitIcon {
                visible: row.iconPath !== ""
                path: row.iconPath
                size: Kit.rem(1.25)
                color: Tokens.colors.textSecondary
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: Kit.rem(0.125)
                Text {
                    objectName: row.elementId + "-title"
                    Layout.fillWidth: true
                    text: row.title
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.fontSize
                    font.weight: 600
                    color: Tokens.colors.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: row.quote
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    color: Tokens.colors.textSecondary
                }
            }
            Text {
                objectName: row.whereId
                visible: row.where !== ""
                // Its own width, up to a third of the row, cut there: long server and channel names must
                // not push the title out of the row.
                Layout.preferredWidth: Math.min(Math.ceil(implicitWidth), content.width / 3)
                text: row.where
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Tokens.fonts.mono
                font.pixelSize: Kit.rem(0.6875)
                font.weight: 500
                color: Tokens.colors.textMuted
            }
        }
    }
}
