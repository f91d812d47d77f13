import QtQuick
import Tavix.Kit

// A key of the keyboard as a small cap: "1", "Enter".
Rectangle {
    id: cap

    property string label: ""

    implicitWidth: Math.max(implicitHeight, keyText.implicitWidth + Kit.rem(0.5))
    implicitHeight: Kit.rem(1.125)
    radius: Kit.rem(0.25)
    color: Tokens.colors.surface1
    border.width: 1
    border.color: Tokens.colors.borderStrong

    Text {
        id: keyText
        anchors.centerIn: parent
        text: cap.label
        textFormat: Text.PlainText
        font.family: Tokens.fonts.mono
        font.pixelSize: Kit.rem(0.6875)
        font.weight: 600
        color: Tokens.colors.textSecondary
    }
    Accessible.role: Accessible.StaticText
    Accessible.name: label
}
