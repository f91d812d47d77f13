import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A drop-down menu whose entries are KitMenuItems (checkable entries show a mark).
Basic.Menu {
    id: control

    padding: Kit.rem(0.25)
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)
    delegate: KitMenuItem {}

    background: KitSurface {
        implicitWidth: Kit.rem(12)
        cornerRadius: Kit.radius
    }
}
