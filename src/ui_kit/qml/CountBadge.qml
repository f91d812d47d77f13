import QtQuick
import Tavix.Kit

// The pill with a count or a mark; a circle while the text fits its minimum width. Never wider than
// `maximumWidth`: a text that does not fit is cut with an ellipsis.
Rectangle {
    id: badge

    enum Tone { Brand, Live, Destructive }

    property string text: ""
    property int tone: CountBadge.Brand
    property bool small: false
    property real maximumWidth: Infinity
    readonly property real edge: small ? Kit.rem(1) : Kit.rem(1.125)
    readonly property real padding: Kit.rem(0.3125)

    implicitHeight: edge
    implicitWidth: Math.min(maximumWidth, Math.max(edge, Math.ceil(label.implicitWidth) + 2 * padding))
    radius: height / 2
    color: tone === CountBadge.Live ? Tokens.colors.live
         : tone === CountBadge.Destructive ? Tokens.colors.destructive : Tokens.colors.brand

    Text {
        id: label
        anchors.centerIn: parent
        width: Math.min(Math.ceil(implicitWidth), Math.max(0, badge.width - 2 * badge.padding))
        text: badge.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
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
