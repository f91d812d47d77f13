import QtQuick
import Tavix.Kit
import Tavix.Messages
import QtQuick.Controls.Basic as Basic

// The conversation's rows, newest at the bottom. It opens at the end, stays there while new rows come
// in as long as the person was at the end, and tells the page while they are not. The wheel, a drag,
// the scrollbar and the keys (Page Up, Page Down, Home, End) move it; only those decide whether it
// stays at the end.
ListView {
    id: list

    required property MessagesView view
    // At the end unless the person scrolled away from it.
    property bool pinned: true
    property bool positioning: false
    property int endTries: 0
    // The row under the pointer (see RowPointer). Kept by index and reached through itemAtIndex, which
    // answers only rows the list holds now, so delegates reused for other rows start unhovered.
    property int hoveredIndex: -1
    // Shared with the page's other list (see RowMenuHold).
    property RowMenuHold menuHold: null

    // Rows of unknown height are estimated until built, so a jump to the end can land short: it is
    // repeated, a frame apart, until the list really is at its end or the person scrolls.
    function scrollToEnd() {
        pinned = true
        positioning = true
        endTries = 8
        positionViewAtEnd()
        endTimer.restart()
    }
    function stopPositioning() {
        endTimer.stop()
        positioning = false
    }
    // Before a move of the person's own: the list no longer holds to its end while it moves.
    function leaveEnd() {
        stopPositioning()
        pinned = false
    }
    // The person's own move: it ends any jump in progress and decides whether the list stays at the end.
    function movedByPerson() {
        stopPositioning()
        pinned = atYEnd
    }
    function scrollByPage(direction) {
        const top = originY - topMargin
        const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
        leaveEnd()
        contentY = Math.max(top, Math.min(bottom, contentY + direction * height * 0.9))
        movedByPerson()
    }
    // A wheel's exact pixel delta (a touchpad's, the benchmark's) moves the list by that much; the
    // list's own wheel handling would turn it into a flick capped in speed.
    function scrollByPixels(delta) {
        const top = originY - topMargin
        const bottom = Math.max(top, originY + contentHeight + bottomMargin - height)
        leaveEnd()
        wheelSettle.restart()
        contentY = Math.max(top, Math.min(bottom, contentY - delta))
        movedByPerson()
    }
    // The row at the top edge: 0 above the first row, the row count below the last.
    function topRow() {
        const row = indexAt(contentX + width / 2, contentY + topMargin)
        if (row >= 0) return row
        return count > 0 && contentY + topMargin > originY ? count : 0
    }
    // A flick, or a pixel wheel that turned a moment ago: a touchpad's scroll sets contentY itself, so
    // the list does not count it as moving.
    readonly property bool scrolling: moving || wheelSettle.running

    // The pixel wheel counts as still after this long without a turn.
    Timer {
        id: wheelSettle
        objectName: "wheel-settle"
        interval: 150
    }

    Timer {
        id: endTimer
        interval: 0
        onTriggered: {
            list.positionViewAtEnd()
            if (!list.atYEnd && --list.endTries > 0) restart()
            else list.positioning = false
        }
    }

    objectName: "message-list"
    model: view.messages
    clip: true
    topMargin: Kit.rem(1)
    // The space under the newest row is a footer: positionViewAtEnd leaves margins out.
    footer: Item { height: Kit.rem(0.5) }
    reuseItems: true
    // No current row: ListView would keep row 0 built as its current item and glide an unseen highlight
    // towards that row's estimated place at 400 px a second, a frame every 16 ms for minutes after a
    // scroll. The arrow keys would make a current row again.
    currentIndex: -1
    highlightFollowsCurrentItem: false
    keyNavigationEnabled: false
    boundsBehavior: Flickable.StopAtBounds
    activeFocusOnTab: true
    // The page gives the list its scrollbar: it stands beside the list, outside what the page cuts off.

    onContentYChanged: {
        if (moving || (Basic.ScrollBar.vertical !== null && Basic.ScrollBar.vertical.pressed)) movedByPerson()
        pointer.update()
        view.setTopRow(topRow())
        if (!positioning) closeMenuOutOfSight()
    }
    onMovementEnded: movedByPerson()
    onContentHeightChanged: {
        if (pinned && !moving && !positioning) scrollToEnd()
        pointer.update()
        // A row above that grew may have pushed the menu's row out of sight.
        if (!positioning) closeMenuOutOfSight()
    }
    // A jump that began before the list had its height lands once it has it, in the frame being made.
    onHeightChanged: {
        if (!pinned) return
        if (!positioning) scrollToEnd()
        // Each try builds the rows it lands on, so the next one measures them: a few land it.
        for (let tries = 0; tries < 3 && !atYEnd; ++tries) positionViewAtEnd()
    }
    onCountChanged: {
        if (pinned && !positioning) scrollToEnd()
        pointer.update()
    }

    // Declared in the list, it sits on the list's content item: it sees the pointer over the rows. While
    // the list scrolls, rows pass under a resting pointer: none turns hovered until it stops, so hover adds
    // no frames or toolbars to a scroll.
    RowPointer {
        id: pointer
        list: list
        scrolling: list.scrolling
        menuHold: list.menuHold
        onRowWanted: function(at) {
            const before = list.hoveredIndex >= 0 ? list.itemAtIndex(list.hoveredIndex) as MessageRow : null
            const index = list.indexAt(at.x + list.contentX, at.y + list.contentY)
            const row = choose(before, index >= 0 ? list.itemAtIndex(index) as MessageRow : null, at)
            if (row !== before) list.hoveredIndex = row !== null ? index : -1
        }
    }
    // Acts on wheels with a pixel delta and no notches, which the list's own handling drops for a mouse;
    // it blocks nothing, so wheels with notches still reach the list's flick.
    WheelHandler {
        blocking: false
        onWheel: function(event) {
            if (event.angleDelta.y === 0 && event.pixelDelta.y !== 0) list.scrollByPixels(event.pixelDelta.y)
        }
    }
    // A click on the list gives it the keys, with no focus ring until a key is pressed: the ring marks the
    // keyboard's way here.
    TapHandler {
        onTapped: {
            list.focusedByPointer = true
            list.forceActiveFocus(Qt.MouseFocusReason)
        }
    }
    property bool focusedByPointer: false
    // The ring is the list's only while the list itself holds the keys: a row or a button in it that
    // has them draws its own.
    readonly property bool keyboardFocus: Window.activeFocusItem === list && !focusedByPointer
    onActiveFocusChanged: if (!activeFocus) focusedByPointer = false

    // The row the keys were last in, and whether they were last outside the list.
    property int keysRow: -1
    property bool keysOutside: true
    property Item keysBefore: null
    property Item keysLast: null

    // How much of the list the page shows from its top: less than its height while the page cuts its
    // bottom off (under "jump to latest").
    property real seenHeight: height
    // The rule of every scrolling view: what Tab reaches inside a row comes into view above "jump to
    // latest", a move of the person's own; keys moved out of sight (by the wheel, a drag, the scrollbar, a
    // row above that grew) go to the list, which holds them, ringed, until a key or a press puts them
    // elsewhere. So no key acts out of sight, and a row the list keeps for another message (always one out
    // of sight) takes none along. Not while a jump to the end is on its way there.
    KeysInSight {
        id: sight
        view: list
        margin: Kit.rem(0.75)
        seenHeight: list.seenHeight
        paused: list.positioning
        onAboutToScroll: list.leaveEnd()
        onScrolled: list.movedByPerson()
    }
    // The row at index `row`, built and brought into sight if the list does not hold it now.
    function rowAt(row) {
        let item = itemAtIndex(row) as MessageRow
        if (item === null) {
            leaveEnd()
            positionViewAtIndex(row, ListView.Contain)
            movedByPerson()
            item = itemAtIndex(row) as MessageRow
        }
        return item
    }
    // The first row whose top is in sight, or the last whose bottom is.
    function rowInSight(first) {
        const x = contentX + width / 2
        let row = first ? indexAt(x, contentY + topMargin) : indexAt(x, contentY + seenHeight - 1)
        if (row < 0) row = first ? 0 : count - 1
        const item = itemAtIndex(row) as MessageRow
        if (item !== null && first && item.y + item.rowTop < contentY - 1 && row + 1 < count) ++row
        if (item !== null && !first && item.y + item.height > contentY + seenHeight + 1 && row > 0) --row
        return row
    }
    // Tab reads the rows top to bottom: past a row's last stop to the next row, past the last row out of
    // the list, as Shift+Tab goes the other way.
    function tabPast(row, forward) {
        const next = row + (forward ? 1 : -1)
        if (next >= 0 && next < count) {
            const item = rowAt(next)
            if (item !== null) {
                if (forward) item.focusFirst()
                else item.focusLast()
                return
            }
        }
        const beyond = nextItemInFocusChain(forward)
        if (beyond !== null) beyond.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }
    // The keys reach the list itself by Tab from above or below it, or when what held them in a row
    // went away: they go on to the first row in sight (from above) and its first stop, the last (from
    // below) and its last stop, as reading backwards meets it, or the row they were in.
    function placeKeys() {
        if (count === 0) return
        let row = -1
        let fromAbove = true
        if (!keysOutside) {
            row = Math.min(keysRow, count - 1)
        } else {
            const from = keysBefore
            fromAbove = from === null || from.mapToItem(list, 0, 0).y < height / 2
            row = rowInSight(fromAbove)
        }
        const item = row >= 0 ? rowAt(row) : null
        if (item === null) return
        if (fromAbove) item.focusFirst()
        else item.focusLast()
    }
    // Page Up, Page Down, Home or End scrolled the list while the keys were in a row: they go on to the row
    // in sight where they were on screen (`spot`, in the list), or to the first or last row, onto its stop
    // named `stop` where it has one, else onto the row itself. The ring stays where the eye is, and Enter
    // acts on what it rings.
    function keysInSight(row, stop) {
        const item = row >= 0 ? rowAt(row) : null
        if (item === null) return
        const same = item.stops().find(found => found.objectName === stop)
        if (same !== undefined) same.forceActiveFocus(Qt.TabFocusReason)
        else item.focusFirst()
    }
    function rowAtSpot(spot) {
        const y = Math.max(topMargin, Math.min(seenHeight - 1, spot))
        const row = indexAt(contentX + width / 2, contentY + y)
        return row >= 0 ? row : rowInSight(y < seenHeight / 2)
    }
    // A react menu a row opened shows by its button: with the button out of sight it closes first (its
    // pick would go to a message out of sight, from under another row), and the keys it gives back, not
    // brought into view, stay with the list.
    property MessageRow menuRow: null
    function closeMenuOutOfSight() {
        if (menuRow === null || menuRow.menuShown === null || sight.placeInSight(menuRow.menuShown.parent)) return
        sight.quiet = true
        menuRow.closeMenu()
        sight.quiet = false
    }
    Connections {
        target: list.Window.window
        function onActiveFocusItemChanged() {
            const item = list.Window.activeFocusItem
            if (item === null) return
            if (item === list) {
                if (!list.focusedByPointer && !sight.parked) list.placeKeys()
                return
            }
            for (let up = item; up.parent !== null; up = up.parent) {
                if (up.parent === list.contentItem) {
                    // The row's bottom: its toolbar stands out above it, into the row before.
                    const row = list.indexAt(list.contentX + list.width / 2, up.y + up.height - 1)
                    if (row >= 0) list.keysRow = row
                    list.keysOutside = false
                    list.keysLast = item
                    return
                }
            }
            list.keysOutside = true
            list.keysBefore = item
            // The list, a focus scope, would hand the keys back to what last held them in it the next
            // time Tab reaches it, far from the rows in sight: it forgets it.
            if (list.keysLast !== null) list.keysLast.focus = false
            list.keysLast = null
        }
    }
    Keys.onPressed: function(event) {
        const held = Window.activeFocusItem
        const inRow = held !== null && held !== list && !keysOutside
        const spot = inRow ? held.mapToItem(list, 0, held.height / 2).y : 0
        const stop = inRow ? held.objectName : ""
        switch (event.key) {
        case Qt.Key_PageUp:
        case Qt.Key_PageDown:
            scrollByPage(event.key === Qt.Key_PageUp ? -1 : 1)
            if (inRow) keysInSight(rowAtSpot(spot), stop)
            break
        case Qt.Key_Home:
            leaveEnd()
            positionViewAtBeginning()
            movedByPerson()
            if (inRow) keysInSight(0, stop)
            break
        case Qt.Key_End:
            // The keys first: bringing their stop into view would leave the end.
            if (inRow) keysInSight(count - 1, stop)
            scrollToEnd()
            break
        default: return
        }
        // The keys the click gave the list are now the keyboard's: the list rings itself.
        if (held === list) focusedByPointer = false
        event.accepted = true
    }

    // The row's roles reach it by name. The delegate reads the list as its attached view, not by id: a bound
    // file would bind the footer too, which the list cannot make again once its rows are replaced.
    delegate: MessageRow {
        id: listRow
        required property int index
        readonly property MessageList rows: ListView.view as MessageList
        x: Kit.rem(0.75)
        width: rows.width - 2 * Kit.rem(0.75)
        view: rows.view
        hovered: rows.hoveredIndex === index
        leavesByList: true
        onTabbedOut: function(forward) { rows.tabPast(index, forward) }
        onMenuShownChanged: if (menuShown !== null) rows.menuRow = listRow
    }

    // The newest rows are out of sight: the page offers "jump to latest".
    readonly property bool latestOutOfSight: !atYEnd && count > 0
}
