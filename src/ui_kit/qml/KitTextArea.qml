import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A multi-line input. Shown as plain text whatever it holds.
Basic.TextArea {
    id: control

    padding: Kit.rem(0.625)
    leftPadding: Kit.rem(0.75)
    rightPadding: Kit.rem(0.75)
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)
    color: Kit.colors["foreground"]
    placeholderTextColor: Kit.colors["muted.foreground"]
    selectionColor: Kit.colors["selection.background"]
    selectedTextColor: Kit.colors["primary.foreground"]
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        implicitHeight: Kit.rem(4.5)
        radius: Kit.radius
        color: Kit.colors["background"]
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Kit.colors["ring"] : Kit.colors["input.border"]
    }
}
