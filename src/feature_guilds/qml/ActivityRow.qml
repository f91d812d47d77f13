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
    // Where it happened, parted after the server's name: the server is cut first, what follows it last.
    required property string whereHead
    required property string whereTail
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
            Row {
                id: whereLabel
                objectName: row.whereId
                visible: row.whereHead !== ""
                // Up to a third of the row, so that long names never push the title out. The server's
                // name gives way first; the channel is cut only when it alone leaves the server less than
                // its first letters.
                readonly property real room: Math.min(Math.ceil(whereServer.implicitWidth)
                                                      + Math.ceil(whereRest.implicitWidth), content.width / 3)
                readonly property real serverFloor: Math.min(Math.ceil(whereServer.implicitWidth),
                                                             Kit.rem(5))
                Layout.preferredWidth: room
                Layout.maximumWidth: room
                RowLabel {
                    id: whereServer
                    objectName: row.whereId + "-server"
                    width: Math.max(0, whereLabel.room - whereRest.width)
                    text: row.whereHead
                    font.family: Tokens.fonts.mono
                    font.pixelSize: Kit.rem(0.6875)
                    font.weight: 500
                    color: Tokens.colors.textMuted
                }
                Text {
                    id: whereRest
                    objectName: row.whereId + "-rest"
                    width: Math.min(Math.ceil(implicitWidth),
                                    Math.max(0, whereLabel.room - whereLabel.serverFloor))
                    text: row.whereTail
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: whereServer.font
                    color: whereServer.color
                }
            }
        }
    }
}
