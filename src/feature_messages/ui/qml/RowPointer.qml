import QtQuick
import Tavix.Messages

// The row of messages under a resting pointer, by one rule for every list of them (the conversation's,
// the thread's). Declared on what holds the rows, not in each row: a row's own handler loses the pointer
// to its toolbar's buttons, which take hover themselves, and the toolbar would hide under it. It follows
// the list as the list moves under a resting pointer; while the pointer is on the hovered row's toolbar,
// which stands out above the row, that row stays hovered; over a row's dividers or the gap above it none
// is; and none turns hovered while the list scrolls. A hovered row whose menu is open stays hovered,
// toolbar and all, until the menu closes, wherever the pointer goes (onto the menu, where the list sees no
// pointer, onto another row, out of the list), and the page's other list hovers none meanwhile: the menu
// never stands beside nothing, nor beside a second toolbar. As it closes, the row under the pointer, if
// any, is hovered. A menu the keys open on a row the pointer is not on moves no hover.
// The list keeps which row is hovered, and looks its rows up itself: only it knows which of them it
// still holds (one it let go of, reused or on its way out, is never called into).
HoverHandler {
    id: pointer

    // The item the rows are found in: `at` below is in its coordinates.
    required property Item list
    property bool scrolling: false

    // The list answers with `choose`, given the row hovered until now and the row at `at`.
    signal rowWanted(point at)

    function update() {
        // From the scene: the handler's own position stays put while the list moves under it.
        rowWanted(list.mapFromItem(null, point.scenePosition.x, point.scenePosition.y))
    }
    // Shared by the lists of a page: while another list's row keeps the hover for its menu, this list
    // hovers none.
    property RowMenuHold menuHold: null
    readonly property bool heldElsewhere: menuHold !== null && menuHold.by !== null && menuHold.by !== pointer
    onHeldElsewhereChanged: update()
    Component.onDestruction: if (menuHold !== null && menuHold.by === pointer) menuHold.by = null
    // The hovered row while its menu is open: its closing hands the hover on.
    property MessageRow menuRow: null
    readonly property Connections menuClosing: Connections {
        target: pointer.menuRow
        function onMenuOpenChanged() { pointer.update() }
    }
    // Which of `before` (the row hovered until now) and `under` (the row at `at`) is hovered now, or null.
    function choose(before: MessageRow, under: MessageRow, at: point): MessageRow {
        menuRow = before !== null && before.menuOpen ? before : null
        if (menuHold !== null && (menuRow !== null || menuHold.by === pointer))
            menuHold.by = menuRow !== null ? pointer : null
        if (menuRow !== null) return before
        if (!hovered || scrolling || heldElsewhere) return null
        if (before !== null && before.toolbarContains(list.mapToItem(before, at.x, at.y))) return before
        return under !== null && list.mapToItem(under, at.x, at.y).y >= under.rowTop ? under : null
    }
    onHoveredChanged: update()
    onPointChanged: update()
    onScrollingChanged: update()
}
