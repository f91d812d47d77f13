import QtQuick
import Tavix.Kit
import QtQuick.Templates as T

// Opens `popup` beside what opened it (see PopupPlacement): a button, which it is a child of from then, or
// the point of its parent where a pointer pressed. It stays there as its entries are laid out while it shows.
QtObject {
    id: beside

    required property T.Popup popup
    property int side: PopupPlacement.Below
    property real gap: Kit.rem(0.25)
    // Opened at a pointer's point rather than by a button.
    property bool atPointer: false
    // What it opened beside, in its parent's coordinates.
    property rect spot
    // Opened here (not placed by hand), until it closes.
    property bool placed: false

    function open(button) {
        popup.parent = button
        atPointer = false
        spot = Qt.rect(0, 0, button.width, button.height)
        placed = true
        place()
        popup.open()
    }
    function openAt(point) {
        atPointer = true
        spot = Qt.rect(point.x, point.y, 0, 0)
        placed = true
        place()
        popup.open()
    }
    function place() {
        const wanted = Qt.size(popup.implicitWidth, popup.implicitHeight)
        const room = PopupPlacement.beside(popup.parent, spot, wanted, gap, side)
        popup.x = room.x
        popup.y = room.y
        // Its size too, cut where it has to be: placed again as its entries change it (below).
        popup.width = room.width
        popup.height = room.height
    }

    readonly property Connections sizes: Connections {
        target: beside.popup
        enabled: beside.placed
        function onImplicitWidthChanged() { beside.place() }
        function onImplicitHeightChanged() { beside.place() }
        function onClosed() { beside.placed = false }
    }
}
