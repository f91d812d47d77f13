import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// One entry of a KitMenu.
Basic.MenuItem {
    id: control

    implicitHeight: Kit.controlHeight(Kit.Small)
    leftPadding: Kit.rem(0.5)
    rightPadding: Kit.rem(0.5)
    hoverEnabled: true
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)

    indicator: Text {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        visible: control.checkable
        text: control.checked ? "•" : ""
        textFormat: Text.PlainText
        font: control.font
        color: Kit.colors["foreground"]
    }

    contentItem: Text {
        leftPadding: control.checkable ? Kit.rem(1) : 0
        verticalAlignment: Text.AlignVCenter
        text: control.text
        textFormat: Text.PlainText
        font.family: Kit.fontFor(control.text)
        font.pixelSize: control.font.pixelSize
        color: control.highlighted ? Kit.colors["accent.foreground"] : Kit.colors["popover.foreground"]
        opacity: control.enabled ? 1 : 0.5
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: Kit.radius / 2
        // Not the accent: the token table makes it the menu's own background.
        color: control.highlighted || control.hovered ? Kit.colors["secondary.hover.background"] : "transparent"
        CurrentMark { objectName: "menu-current"; visible: control.highlighted }
    }
}
