pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds

// One voice room of the column: the header that joins it, then the people in it.
Rectangle {
    id: block

    required property ColumnView column
    required property string roomId
    required property string elementId
    required property string name
    required property string summary
    required property string label
    required property bool isHere
    required property QtObject members

    implicitHeight: content.implicitHeight
    radius: Tokens.radii.md
    color: Tokens.colors.surface2

    // The brand bar along the inner left edge of the person's own room.
    Rectangle {
        visible: block.isHere
        width: 2
        height: parent.height
        radius: 1
        color: Tokens.colors.brand
    }

    Column {
        id: content
        width: parent.width

        Basic.AbstractButton {
            id: header
            objectName: block.elementId
            width: parent.width
            height: Kit.rem(2.25)
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            checked: block.isHere
            Accessible.role: Accessible.Button
            Accessible.name: block.label
            onClicked: block.column.join_room(block.roomId)

            background: Rectangle {
                radius: Tokens.radii.md
                color: header.hovered ? Tokens.colors.surface3 : "transparent"
                FocusRings { visible: header.visualFocus; radius: parent.radius }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Kit.rem(0.625)
                anchors.rightMargin: Kit.rem(0.625)
                spacing: Kit.rem(0.5)
                KitIcon {
                    path: "icons/volume-2.svg"; size: Kit.rem(0.9375); color: Tokens.colors.textSecondary
                }
                // The summary is drawn whole; the name takes the rest of the row, all of it, and is cut with an
                // ellipsis only where the rest is too short for it.
                Text {
                    objectName: block.elementId + "-name"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    text: block.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    font.weight: 600
                    color: Tokens.colors.textPrimary
                }
                Text {
                    objectName: block.elementId + "-summary"
                    Layout.minimumWidth: Math.ceil(implicitWidth)
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    text: block.summary
                    textFormat: Text.PlainText
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.6875)
                    font.weight: block.isHere ? 600 : 400
                    color: block.isHere ? Tokens.colors.brand : Tokens.colors.textSecondary
                }
            }
        }
        Column {
            visible: people.count > 0
            width: parent.width
            leftPadding: Kit.rem(0.5)
            rightPadding: Kit.rem(0.5)
            bottomPadding: Kit.rem(0.5)
            spacing: Kit.rem(0.125)
            Repeater {
                id: people
                model: block.members
                ColumnPersonRow { width: block.width - Kit.rem(1) }
            }
        }
    }
}
