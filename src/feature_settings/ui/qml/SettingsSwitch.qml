import QtQuick
import Tavix.Kit

// A kit switch that always shows `value`: a flip only asks, and the switch follows once its owner
// changes `value` (or goes back when the owner keeps it).
KitSwitch {
    id: control

    property bool value: false
    // The width its row leaves it; a row with padding says what is left inside it.
    property real rowWidth: parent ? parent.width : implicitWidth
    signal flipped(bool on)

    // As wide as its label needs, and no wider than its row: a long label wraps in a narrow window.
    width: Math.min(implicitWidth, rowWidth)
    checked: value

    Binding {
        target: control.contentItem
        property: "wrapMode"
        value: Text.Wrap
    }
    onToggled: {
        const asked = checked
        control.flipped(asked)
        checked = Qt.binding(function() { return control.value })
    }
}
