import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// A page that scrolls up and down: whatever takes the keyboard's focus inside it is scrolled into view
// (with a margin), and while the page or one of its controls holds the keys, Page Up/Down, Home and End
// scroll it (a control that answers a key itself, as a text field does Home, keeps it). Up and Down scroll
// by a line while the page itself holds the keys. A press on the page's empty part gives it the keys.
// Scrolled away from the control that holds the keys (by Page Up, the wheel), the page takes them, so no key
// changes a control out of sight; Tab and Shift+Tab then go on from the first or last control in sight.
Flickable {
    id: page

    readonly property real margin: Kit.rem(1)
    readonly property real lastY: Math.max(0, contentHeight - height)
    // The item that has the window's keyboard focus; followed to bring it into view.
    readonly property Item focused: Window.activeFocusItem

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
    // The first control of the Tab order (the last, `backwards`) that lies in the content and in sight.
    function stopInSight(backwards) {
        for (let item = page.nextItemInFocusChain(!backwards), steps = 0; item !== null && item !== page
             && steps < 1000; item = item.nextItemInFocusChain(!backwards), ++steps) {
            if (holds(item) && inSight(item)) return item
        }
        return null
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

    onFocusedChanged: if (focused !== null && focused !== page) reveal(focused)
    onContentYChanged: {
        if (focused !== null && focused !== page && holds(focused) && !inSight(focused))
            page.forceActiveFocus(Qt.OtherFocusReason)
    }
    Keys.onPressed: function(event) {
        const line = Kit.rem(2.5)
        const mine = page.focused === page
        switch (event.key) {
        case Qt.Key_PageDown: scrollTo(contentY + height - line); break
        case Qt.Key_PageUp: scrollTo(contentY - height + line); break
        case Qt.Key_Home: scrollTo(0); break
        case Qt.Key_End: scrollTo(lastY); break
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
    TapHandler { onTapped: page.forceActiveFocus(Qt.MouseFocusReason) }
}
