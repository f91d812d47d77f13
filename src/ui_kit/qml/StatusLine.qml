import QtQuick
import Tavix.Kit

// One line reporting the state of an operation; announced to assistive technology as a status.
// The caller gives the element id as `objectName`.
Text {
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    font.family: Kit.fontFamily
    font.pixelSize: Kit.rem(0.875)
    color: Kit.colors["muted.foreground"]
    elide: Text.ElideRight
    Accessible.role: Accessible.StatusBar
    Accessible.name: text
}
