import QtQuick
import Tavix.Kit

// Stands for a view that has not been drawn yet: its name in the middle of its box.
Rectangle {
    id: root
    property string name: ""
    color: "transparent"
    border.color: Tokens.colors.border
    border.width: 1

    Text {
        anchors.centerIn: parent
        text: root.name
        textFormat: Text.PlainText
        color: Tokens.colors.textSecondary
        font.pixelSize: Kit.rem(1)
    }
}
