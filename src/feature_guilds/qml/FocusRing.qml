import QtQuick
import Tavix.Kit

// The keyboard-focus ring of the navigation views' buttons: an inner 1 px and an outer 3 px ring
// around the parent, without offset or blur, in two colours of the kit's theme.
Item {
    id: ring

    property real radius: 0

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: ring.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Kit.colors["ring"]
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        radius: ring.radius + 1
        color: "transparent"
        border.width: 1
        border.color: Kit.colors["background"]
    }
}
