import QtQuick
import Tavix.Kit

// A control's tooltip, made only while `shown`: most controls are never hovered, and every tooltip
// made is a popup of its own. It fills its parent, so the tooltip sits over the control.
// A press of the control (`pressed`) hides it until the pointer moves over the control again, so a
// click that opens something over the control leaves no tooltip behind, nor brings it back when that
// closes under a pointer that stayed where it was.
Loader {
    id: tip

    property bool shown: false
    property string text: ""
    property bool pressed: false
    property bool held: false

    onPressedChanged: {
        if (!pressed) return
        held = true
        pointer.heldAt = pointer.point.scenePosition
    }

    anchors.fill: parent
    active: shown && !held
    // A loaded component sees no id of this file (a bound one no Loader of Qt 6.4 makes): the text goes in.
    // The popup's parent is the Loader, which made it.
    sourceComponent: KitToolTip { visible: true }
    Binding { target: tip.item; property: "text"; value: tip.text; when: tip.item !== null }

    // Where the pointer was at the press; a position elsewhere over the control lets go. Always on: one
    // switched on by the hover that shows the tooltip has not seen the pointer yet, and a press at once
    // would keep a stale position, so the tooltip came back under a pointer that never moved.
    HoverHandler {
        id: pointer
        property point heldAt

        onPointChanged: {
            const at = point.scenePosition
            if (tip.held && hovered && (at.x !== heldAt.x || at.y !== heldAt.y)) tip.held = false
        }
    }
}
