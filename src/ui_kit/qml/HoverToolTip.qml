import QtQuick
import Tavix.Kit

// A control's tooltip, made only while `shown`: most controls are never hovered, and every tooltip
// made is a popup of its own. It fills its parent, so the tooltip sits over the control.
Loader {
    id: tip

    property bool shown: false
    property string text: ""

    anchors.fill: parent
    active: shown
    sourceComponent: KitToolTip {
        parent: tip
        visible: true
        text: tip.text
    }
}
