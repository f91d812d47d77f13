import QtQuick
import Tavix.Kit

// The pill with a count or a mark; a circle while the text fits its minimum width.
Rectangle {
    id: badge

    enum Tone { Brand, Live, Destructive }

    property string text: ""
    property int tone: CountBadge.Brand
    property bool small: false
    readonly property real edge: small ? Kit.rem(1) : Kit.rem(1.125)

    implicitHeight: edge
    implicitWidth: Math.max(edge, label.implicitWidth + 2 * Kit.rem(0.3125))
    radius: height / 2
    color: tone === CountBadge.Live ? Tokens.colors.live
         : tone === CountBadge.Destructive ? Tokens.colors.destructive : Tokens.colors.brand

    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font.family: Kit.fontFamily
        font.pixelSize: badge.small ? Kit.rem(0.625) : Kit.rem(0.6875)
        font.weight: 700
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize
        color: badge.tone === CountBadge.Live ? Tokens.colors.liveForeground
             : badge.tone === CountBadge.Destructive ? Tokens.colors.destructiveForeground
             : Tokens.colors.brandForeground
    }
}
