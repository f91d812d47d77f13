import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A small tooltip on the kit's popover colours.
Basic.ToolTip {
    id: control

    delay: 500
    padding: Kit.rem(0.375)
    leftPadding: Kit.rem(0.5)
    rightPadding: Kit.rem(0.5)
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: Kit.colors["popover.foreground"]
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: Kit.radius
        color: Kit.colors["popover.background"]
        border.width: 1
        border.color: Kit.colors["border"]
    }
}
