import QtQuick
import QtQuick.Layouts

// The place of a layout among a layout's children; `layout` fills the box. A layout takes the new size
// hints of the layouts it holds only while it arranges itself, and counts that as invalidating itself:
// after two such rounds in a row it warns of a polish loop and stops arranging. The layout in a box settles
// its hints in its own round, and the outer layout sees only the box's hints change, from outside. Like a
// layout, the box fills its place within the inner layout's bounds.
Item {
    required property Item layout

    implicitWidth: layout.implicitWidth
    implicitHeight: layout.implicitHeight
    Layout.fillWidth: true
    Layout.fillHeight: true
    Layout.minimumWidth: layout.Layout.minimumWidth
    Layout.minimumHeight: layout.Layout.minimumHeight
    Layout.maximumWidth: layout.Layout.maximumWidth
    Layout.maximumHeight: layout.Layout.maximumHeight
}
