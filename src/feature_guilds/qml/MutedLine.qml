import QtQuick
import Tavix.Kit

// A line of secondary text on the home page; the caller gives the element id as `objectName`.
Text {
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    font.family: Kit.fontFamily
    font.pixelSize: Kit.fontSize
    color: Tokens.colors.textSecondary
}
