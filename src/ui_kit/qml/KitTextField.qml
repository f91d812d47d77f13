import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A single-line input. Its text is always plain.
Basic.TextField {
    id: control

    property int size: Kit.Medium

    implicitHeight: Kit.controlHeight(size)
    leftPadding: Kit.rem(0.75)
    rightPadding: Kit.rem(0.75)
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(size)
    color: Kit.colors["foreground"]
    placeholderTextColor: Kit.colors["muted.foreground"]
    selectionColor: Kit.colors["selection.background"]
    selectedTextColor: Kit.colors["primary.foreground"]
    opacity: enabled ? 1 : 0.5

    background: Rectangle {
        radius: Kit.radius
        color: Kit.colors["background"]
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Kit.colors["ring"] : Kit.colors["input.border"]
    }
}
