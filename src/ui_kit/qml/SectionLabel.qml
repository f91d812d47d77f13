import QtQuick
import Tavix.Kit

// The heading of a group in a list, shown upper-cased.
Text {
    property string label: ""

    text: label.toUpperCase()
    textFormat: Text.PlainText
    font.family: Kit.fontFamily
    font.pixelSize: Kit.rem(0.6875)
    font.weight: 600
    lineHeightMode: Text.FixedHeight
    lineHeight: font.pixelSize * 1.2
    color: Tokens.colors.textMuted
    Accessible.name: label
}
