import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T

// A modal dialog centred in its window over the kit's dimming layer.
Basic.Dialog {
    id: control

    modal: true
    anchors.centerIn: T.Overlay.overlay
    padding: Kit.rem(1.25)
    topPadding: Kit.rem(1)
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)

    header: Text {
        visible: control.title !== ""
        padding: Kit.rem(1.25)
        bottomPadding: 0
        text: control.title
        textFormat: Text.PlainText
        font.family: Kit.fontFamily
        font.pixelSize: Kit.rem(1.125)
        font.weight: Font.DemiBold
        color: Kit.colors["popover.foreground"]
        elide: Text.ElideRight
    }

    background: KitSurface {}

    T.Overlay.modal: Rectangle { color: Kit.colors["overlay"] }
}
