import QtQuick
import Tavix.Kit

// A person's avatar as letters on a colour: `size` is the edge in rem; `branded` draws on the brand
// tint, else on the avatar pair the name picks.
Rectangle {
    id: avatar

    property string name: ""
    property real size: 2
    property bool branded: false
    readonly property int pair: Avatars.pair(name) + 1

    implicitWidth: Kit.rem(size)
    implicitHeight: Kit.rem(size)
    radius: Kit.rem(0.3 * size)
    color: branded ? Tokens.colors.brandSoft : Tokens.colors["avatar" + pair]

    Text {
        anchors.centerIn: parent
        text: Avatars.letters(avatar.name)
        textFormat: Text.PlainText
        font.family: Kit.fontFamily
        font.pixelSize: Kit.rem(0.38 * avatar.size)
        font.weight: 600
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize
        color: avatar.branded ? Tokens.colors.brandBright : Tokens.colors["avatar" + avatar.pair + "Foreground"]
    }
    Accessible.name: name
}
