import QtQuick
import Tavix.Kit
import Tavix.I18n

// A one-line note of an empty section; the caller gives the element id as `objectName`.
Text {
    property string key: ""

    leftPadding: Kit.rem(0.75)
    rightPadding: Kit.rem(0.75)
    text: I18n.t(key, I18n.revision)
    textFormat: Text.PlainText
    font.family: Kit.fontFamily
    font.pixelSize: Kit.rem(0.75)
    color: Tokens.colors.textMuted
}
