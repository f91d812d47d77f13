import QtQuick
import Tavix.Kit

// The background of the kit's overlays: popover colours, a border and, when the theme asks for it, a
// soft shadow below.
Rectangle {
    id: surface

    property real cornerRadius: Kit.radiusLg

    radius: cornerRadius
    color: Kit.colors["popover.background"]
    border.width: 1
    border.color: Kit.colors["border"]

    Rectangle {
        z: -1
        visible: Kit.shadow
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -4
        anchors.leftMargin: -1
        anchors.rightMargin: -1
        radius: surface.radius + 1
        color: Kit.colors["overlay"]
        opacity: 0.5
    }
}
