import QtQuick
import Tavix.Kit

// Small secondary text. `size` is the kit's size; a `pixelSize` of 0 or more replaces it.
Text {
    property int size: Kit.Medium
    property real pixelSize: -1

    textFormat: Text.PlainText
    font.family: Kit.fontFamily
    font.pixelSize: pixelSize >= 0 ? pixelSize
                                   : size === Kit.XSmall ? Kit.rem(0.75)
                                   : size === Kit.Large ? Kit.rem(1) : Kit.rem(0.875)
    color: Kit.colors["muted.foreground"]
    wrapMode: Text.Wrap
}
