import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A drop-down menu whose entries are KitMenuItems (checkable entries show a mark). It is as wide as its
// widest entry, so no entry is cut, and it gives the keyboard focus back to where it was when it closes.
// It opens beside its button (openBeside) or a pointer's press (openAt), never over either. Opened by the
// keys, it marks an entry at once (its current choice, the checked entry, where it has one; else its
// first), so Enter picks it; Up and Down go round its ends, from no mark too.
Basic.Menu {
    id: control

    readonly property real widestEntry: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry) widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    // A second click on the button it opened from closes it: a press there leaves it open, and the click
    // that follows calls openBeside again.
    function openBeside(button) {
        if (visible && !beside.atPointer && parent === button) close()
        else beside.open(button)
    }
    // `point` is in its parent's coordinates. A press elsewhere, on the parent too, closes it.
    function openAt(point) { beside.openAt(point) }
    PopupBeside { id: beside; popup: control }
    closePolicy: Basic.Popup.CloseOnEscape
                 | (beside.atPointer ? Basic.Popup.CloseOnPressOutside : Basic.Popup.CloseOnPressOutsideParent)

    // The entry after `from` that the keys can mark, `step` 1 down or -1 up, round the ends; from -1, the
    // first (down) or the last (up). -1 where none can be.
    function entryAfter(from, step) {
        const start = from < 0 ? (step > 0 ? -1 : count) : from
        for (let n = 1; n <= count; ++n) {
            const index = ((start + step * n) % count + count) % count
            const entry = itemAt(index)
            if (entry && entry.activeFocusOnTab && entry.enabled && entry.visible) return index
        }
        return -1
    }
    function chosenEntry() {
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry && entry.checkable && entry.checked && entry.enabled && entry.visible) return i
        }
        return -1
    }
    // The list takes in the entries made again while it was closed (a pick renews them) before one is
    // marked: marked first, the list's own current entry would move under its binding, a binding loop.
    function markEntry(index) {
        if (index < 0) return
        list.forceLayout()
        currentIndex = index
    }
    function mark(step, event) {
        markEntry(entryAfter(currentIndex, step))
        event.accepted = true
    }
    onOpened: {
        if (presses.focusReason() !== Qt.TabFocusReason) return
        const chosen = chosenEntry()
        markEntry(chosen >= 0 ? chosen : entryAfter(-1, 1))
    }

    padding: Kit.rem(0.25)
    contentWidth: widestEntry
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)
    delegate: KitMenuItem {}
    // Cut to the room beside its button, its entries scroll.
    contentItem: ListView {
        id: list
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: control.currentIndex
        onCurrentIndexChanged: if (currentIndex >= 0) positionViewAtIndex(currentIndex, ListView.Contain)
        // Before the menu's own, which stops at the ends and from no mark moves up to none: with no entry
        // marked (opened by a click), the list holds the keys.
        focus: true
        Keys.onUpPressed: function(event) { control.mark(-1, event) }
        Keys.onDownPressed: function(event) { control.mark(1, event) }
        Basic.ScrollIndicator.vertical: Basic.ScrollIndicator {}
    }

    // Lent the window's keys while open: the popup takes them itself, and hands them to the window's content
    // as it closes; from there they go back at once where they were (a row's toolbar that opened it hides
    // once nothing in the row holds them).
    KeyHolder { id: keys; scope: control.parent; takes: false }
    onAboutToShow: keys.active = true
    onClosed: {
        // Only where the popup dropped them (or gave them back as a popup's, which rings nothing): an entry
        // may have sent them somewhere on purpose.
        const now = parent ? parent.Window.activeFocusItem : null
        if (!now || now === parent.Window.contentItem || now === keys.holder()) keys.giveBackNow()
        else keys.letGo()
    }

    background: KitSurface {
        implicitWidth: Kit.rem(12)
        cornerRadius: Kit.radius
        // Whether the keys opened it: the popup is no item, its panel is.
        KeyPresses { id: presses }
    }
}
