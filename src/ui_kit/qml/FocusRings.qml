import QtQuick
import Tavix.Kit

// The one keyboard-focus mark of clickable elements: a 1 px and a 3 px ring around its parent, without
// offset or blur, in the kit theme's ring and background colours. `radius` follows the parent's. The
// rings are made only while shown: most elements never have the keyboard's focus.
Loader {
    id: ring

    property real radius: (parent as Rectangle)?.radius ?? 0

    anchors.fill: parent
    active: visible
    // A loaded component sees no id of this file (a bound one no Loader of Qt 6.4 makes): the radius goes in.
    sourceComponent: Rings {}
    Binding { target: ring.item; property: "radius"; value: ring.radius; when: ring.item !== null }

    component Rings: Item {
        id: rings
        property real radius

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: rings.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Kit.colors["ring"]
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            radius: rings.radius + 1
            color: "transparent"
            border.width: 1
            border.color: Kit.colors["background"]
        }
    }
}
