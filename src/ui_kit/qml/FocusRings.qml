import QtQuick
import Tavix.Kit

// The keyboard-focus mark of clickable elements of our own: rings of 1 and 3 px around the parent.
Item {
    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: parent.parent.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Kit.colors["ring"]
        opacity: 0.5
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -1
        radius: parent.parent.radius + 1
        color: "transparent"
        border.width: 1
        border.color: Kit.colors["ring"]
    }
}
