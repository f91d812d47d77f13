import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// A page that scrolls up and down, under the rule of every scrolling view (`KeysInSight`): whatever takes
// the keyboard's focus inside it is scrolled into view (with a margin), and while the page or one of its
// controls holds the keys, Page Up/Down, Home and End scroll it (a control that answers a key itself, as a
// text field does Home, keeps it). Up and Down scroll by a line while the page itself holds the keys. A
// press on the page's empty part gives it the keys. After such a key the keys stay on their control while it
// is wholly in sight, else go to the last control wholly in sight (the first, scrolling up), ringed, also
// from the page after a press; with none in sight the page keeps them and rings its own edge (unless
// `ringsItself` is false: what holds the page, a Tab stop of its own, rings it already), so the ring is
// always where the eye is. Scrolled away otherwise (the wheel), the page takes them, so no key changes a
// control out of sight; Tab and Shift+Tab then go on from the first or last control in sight.
Flickable {
    id: page

    readonly property real margin: Kit.rem(1)
    readonly property real lastY: Math.max(0, contentHeight - height)
    // The item that has the window's keyboard focus.
    readonly property Item focused: Window.activeFocusItem
    // The page holds the keys because a key left no control in sight to hand them to: it draws the ring,
    // and the next scrolling key hands them on. Keys put on the page by a press stay unringed until a key
    // is pressed.
    property alias keysRinged: sight.keysRinged
    // The page has just taken the keys from a control scrolled out of sight; they have settled on it.
    signal keysParked()
    property bool ringsItself: true

    function scrollTo(y) { sight.scrollTo(y) }
    function holds(item) { return sight.holds(item) }
    // Whether some of `item`, which lies in the content, is on screen (all of it).
    function inSight(item) { return sight.inSight(item) }
    function whollyInSight(item) { return sight.whollyInSight(item) }
    // Scrolls the least that shows all of `item` (its top when it is taller than the page), if it lies in
    // this page's content.
    function reveal(item) { sight.reveal(item) }

    clip: true
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    activeFocusOnTab: false
    Basic.ScrollBar.vertical: KitScrollBar { objectName: page.objectName + "-scroll-bar" }

    KeysInSight {
        id: sight
        view: page
        margin: page.margin
        line: Kit.rem(2.5)
        onKeysParked: page.keysParked()
    }
    Keys.onPressed: function(event) { event.accepted = sight.answer(event.key) }
    TapHandler {
        onTapped: {
            page.forceActiveFocus(Qt.MouseFocusReason)
            page.keysRinged = false
        }
    }
    // On the page, not its content, so it stays put as the content scrolls; inside its edge, which clips.
    Item {
        parent: page
        anchors.fill: parent
        anchors.margins: 3
        z: 1
        FocusRings {
            objectName: page.objectName + "-ring"
            visible: page.ringsItself && page.keysRinged && page.focused === page
        }
    }
}
