import QtQuick
import Tavix.Kit

// The one keyboard-focus mark of clickable elements: a 2 px ring around its parent, 1 px away from it,
// without blur. `surface` is what the rings are drawn on (the page, a card): the ring takes a colour that
// stands out from it (Kit.ringOn) and the gap between ring and element is the surface's own, so a ring
// round an element as dark as the ring still shows. `radius` follows the parent's. The rings are made
// only while shown: most elements never have the keyboard's focus. Where elements mark a selection in a
// colour of their own, `selection` names it and the ring takes one that stands apart from it too.
Loader {
    id: ring

    property real radius: (parent as Rectangle)?.radius ?? 0
    property color surface: Kit.colors["background"]
    property color selection: "transparent"

    anchors.fill: parent
    active: visible
    // A loaded component sees no id of this file (a bound one no Loader of Qt 6.4 makes): the radius goes in.
    sourceComponent: Rings {}
    Binding { target: ring.item; property: "radius"; value: ring.radius; when: ring.item !== null }
    Binding { target: ring.item; property: "surface"; value: ring.surface; when: ring.item !== null }
    Binding { target: ring.item; property: "selection"; value: ring.selection; when: ring.item !== null }

    component Rings: Item {
        id: rings
        property real radius
        property color surface
        property color selection

        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            radius: rings.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Kit.ringOn(rings.surface, rings.selection)
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -1
            radius: rings.radius + 1
            color: "transparent"
            border.width: 1
            border.color: rings.surface
        }
    }
}
