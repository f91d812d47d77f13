import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// A page that scrolls up and down: whatever takes the keyboard's focus inside it is scrolled into view
// (with a margin), and while the page or one of its controls holds the keys, Page Up/Down, Home and End
// scroll it (a control that answers a key itself, as a text field does Home, keeps it). Up and Down scroll
// by a line while the page itself holds the keys. A press on the page's empty part gives it the keys.
// After such a key the keys stay on their control while it is wholly in sight, else go to the last control
// wholly in sight (the first, scrolling up), ringed, also from the page after a press; with none in sight the page keeps them and rings
// itself, so the ring is always where the eye is. Scrolled away otherwise (the wheel), the page takes them,
// so no key changes a control out of sight; Tab and Shift+Tab then go on from the first or last control in
// sight.
Flickable {
    id: page

    readonly property real margin: Kit.rem(1)
    readonly property real lastY: Math.max(0, contentHeight - height)
    // The item that has the window's keyboard focus; followed to bring it into view.
    readonly property Item focused: Window.activeFocusItem
    // The page holds the keys because a scrolling key left no control in sight to hand them to: it draws
    // the ring, and the next scrolling key hands them on. Keys put on the page by a press stay unringed
    // until a key is pressed.
    property bool keysRinged: false

    function scrollTo(y) {
        contentY = Math.max(0, Math.min(lastY, y))
    }
    function holds(item) {
        for (let up = item; up !== null; up = up.parent) if (up === page.contentItem) return true
        return false
    }
    // Whether some of `item`, which lies in the content, is on screen.
    function inSight(item) {
        const box = item.mapToItem(page.contentItem, 0, 0, item.width, item.height)
        return item.visible && box.y + box.height > contentY && box.y < contentY + height
    }
    function whollyInSight(item) {
        const box = item.mapToItem(page.contentItem, 0, 0, item.width, item.height)
        return item.visible && box.y >= contentY && box.y + box.height <= contentY + height
    }
    // The first control of the Tab order (the last, `backwards`) that lies in the content and in sight
    // (`wholly`: all of it).
    function stopInSight(backwards, wholly) {
        const shown = wholly ? whollyInSight : inSight
        for (let item = page.nextItemInFocusChain(!backwards), steps = 0; item !== null && item !== page
             && steps < 1000; item = item.nextItemInFocusChain(!backwards), ++steps) {
            if (holds(item) && shown(item)) return item
        }
        return null
    }
    // After a scroll by keys from `from`: a control still wholly in sight keeps the keys; else they go to
    // the control in sight nearest the way the page went (as a list's Page Down moves to its last row in
    // sight), or, with none, stay on the page, ringed.
    function keepKeysInSight(from, down) {
        if (focused !== null && focused !== page && holds(focused) && whollyInSight(focused)) return
        const stop = stopInSight(down, true)
        if (stop !== null) {
            stop.forceActiveFocus(Qt.TabFocusReason)
            return
        }
        if (focused !== page) page.forceActiveFocus(Qt.OtherFocusReason)
        keysRinged = true
    }
    // Scrolls the least that shows all of `item` (its top when it is taller than the page), if it lies in
    // this page's content.
    function reveal(item) {
        if (!holds(item)) return
        const box = item.mapToItem(page.contentItem, 0, 0, item.width, item.height)
        if (box.y + box.height + margin > contentY + height) scrollTo(box.y + box.height + margin - height)
        if (box.y - margin < contentY) scrollTo(box.y - margin)
    }

    clip: true
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    activeFocusOnTab: false
    Basic.ScrollBar.vertical: KitScrollBar { objectName: page.objectName + "-scroll-bar" }

    onFocusedChanged: {
        keysRinged = false
        if (focused !== null && focused !== page) reveal(focused)
    }
    onContentYChanged: {
        if (focused !== null && focused !== page && holds(focused) && !inSight(focused))
            page.forceActiveFocus(Qt.OtherFocusReason)
    }
    Keys.onPressed: function(event) {
        const line = Kit.rem(2.5)
        const from = page.focused
        const mine = from === page
        switch (event.key) {
        case Qt.Key_PageDown: scrollTo(contentY + height - line); keepKeysInSight(from, true); break
        case Qt.Key_PageUp: scrollTo(contentY - height + line); keepKeysInSight(from, false); break
        case Qt.Key_Home: scrollTo(0); keepKeysInSight(from, false); break
        case Qt.Key_End: scrollTo(lastY); keepKeysInSight(from, true); break
        case Qt.Key_Down: if (!mine) return; scrollTo(contentY + line); break
        case Qt.Key_Up: if (!mine) return; scrollTo(contentY - line); break
        case Qt.Key_Tab:
        case Qt.Key_Backtab: {
            const stop = mine ? stopInSight(event.key === Qt.Key_Backtab) : null
            if (stop === null) return
            stop.forceActiveFocus(Qt.TabFocusReason)
            break
        }
        default: return
        }
        event.accepted = true
    }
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
        FocusRings { objectName: page.objectName + "-ring"; visible: page.keysRinged && page.focused === page }
    }
}
