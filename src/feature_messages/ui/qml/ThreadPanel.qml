pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages

// The thread beside the conversation: its root above a rule, the replies, the also-in-channel switch and
// the thread composer. The rows are the view's thread list (the root first, then its replies).
PanelFrame {
    id: panel

    required property MessagesView view
    // Shared with the conversation's list (see RowMenuHold).
    property RowMenuHold menuHold: null
    readonly property alias composer: threadComposer

    objectName: "thread"
    // Built once the view opened the thread, after its request for the focus went out.
    Component.onCompleted: threadComposer.takeKeys()

    Connections {
        target: panel.view
        // For a panel already made (another thread, the person's own reply); asked before the new rows are
        // in: the end is held as they grow.
        function onThreadScrollToEndRequested() { scroll.toEnd() }
    }

    CenterHeader {
        Layout.fillWidth: true
        icon: "icons/message-square.svg"
        title: I18n.t("messages.thread.title", I18n.revision)
        KitButton {
            objectName: "follow"
            size: Kit.Small
            style: KitButton.Quiet
            selected: panel.view.following
            icon.source: "image://tavix/icons/bell.svg"
            text: panel.view.following ? I18n.t("messages.thread.following", I18n.revision)
                                       : I18n.t("messages.thread.follow", I18n.revision)
            onClicked: panel.view.toggleFollowing()
        }
        CloseSideButton {
            view: panel.view
            tooltip: I18n.t("messages.thread.close", I18n.revision)
        }
    }

    // It brings what takes the keys into view and scrolls by Page Up, Page Down, Home and End.
    KitScrollPage {
        id: scroll
        objectName: "thread-scroll"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 0
        contentHeight: replies.implicitHeight + 2 * Kit.rem(0.5)
        // Held at its end from its making (the view's request for it went out before the panel was made),
        // and again once the person comes back to the end: replies from anyone then show as they come.
        // Scrolled up, it stays where they left it. From the content's height itself: `lastY` may not have
        // followed it yet when its change is told.
        property bool endWanted: true
        function toEnd() {
            endWanted = true
            contentY = Math.max(0, contentHeight - height)
        }
        onContentHeightChanged: {
            if (endWanted) toEnd()
            pointer.update()
        }
        onHeightChanged: if (endWanted) toEnd()
        onContentYChanged: {
            endWanted = contentY >= Math.max(0, contentHeight - height) - 1
            noteKeys()
            pointer.update()
        }

        // Where the keys were last seen in the rows (in the panel), followed as the rows move under them,
        // and on which stop. Scrolled away from them, the page takes them and would draw no ring: they go on
        // to the row in sight at that place, once they have settled on the page (handed on inside the focus
        // change, they would be pulled back).
        property real keysAt: -1
        property string keysStop: ""
        onKeysParked: if (keysAt >= 0) keysInSight()
        function noteKeys() {
            const item = Window.activeFocusItem
            if (item === null || !holds(item) || !inSight(item)) return
            // A stop cut by the edge is seen at the edge.
            keysAt = Math.max(0, Math.min(height, item.mapToItem(scroll, 0, item.height / 2).y))
            keysStop = item.objectName
        }
        // The window's signal, not `focused`: the keys move on from inside it.
        Connections {
            target: scroll.Window.window
            function onActiveFocusItemChanged() { scroll.noteKeys() }
        }
        // Home and End from the rows go to the root and the newest reply, onto the stop of the kind the keys
        // were on where that row has one, as in the conversation's list: the ring on the control the page
        // brings to sight, not on one that happens to stay there. From the page itself the kit finds the
        // same rows, its first and last stops.
        function keysToEnd(last) {
            const entry = rows.itemAt(last ? rows.count - 1 : 0)
            if (entry === null) return false
            const line = entry.line
            const kind = keysStop
            // The keys first, the page bringing them into sight, then all the way. Onto the row itself at
            // first: its toolbar shows once the keys are in the row. Not as Shift+Tab from below, which goes
            // on to the row's last stop.
            line.keysBefore = null
            line.focusFirst()
            const same = line.stops().find(found => found.objectName === kind)
            if (same !== undefined) same.forceActiveFocus(Qt.TabFocusReason)
            if (last) toEnd()
            else scrollTo(0)
            return true
        }
        // The stop of the kind the keys were on (else the row itself, in the window's chain) that is in
        // sight and nearest to `keysAt`. Only a stop wholly in sight, a row where one is: one partly cut
        // would be scrolled back into sight, against the wheel that moved it away.
        function keysInSight() {
            const distance = item => {
                const box = item.mapToItem(scroll, 0, 0, item.width, item.height)
                return Math.max(0, box.y - keysAt, keysAt - box.y - box.height)
            }
            let row = null
            let rowDistance = Infinity
            let stop = null
            let stopDistance = Infinity
            for (let item = nextItemInFocusChain(true), steps = 0; item !== null && item !== scroll && steps < 1000;
                 item = item.nextItemInFocusChain(true), ++steps) {
                const line = item.parent as MessageRow
                if (line === null || !holds(item) || !inSight(item)) continue
                // A row cut by the edge only where none is whole.
                const rowAway = distance(item) + (whollyInSight(item) ? 0 : scroll.height)
                if (rowAway < rowDistance) {
                    row = line
                    rowDistance = rowAway
                }
                const same = line.stops().find(found => found.objectName === keysStop)
                if (same !== undefined && whollyInSight(same) && distance(same) < stopDistance) {
                    stop = same
                    stopDistance = distance(same)
                }
            }
            if (stop !== null) stop.forceActiveFocus(Qt.TabFocusReason)
            else if (row !== null) row.focusFirst()
        }

        Column {
            id: replies
            Keys.onPressed: function(event) {
                if (event.key === Qt.Key_Home || event.key === Qt.Key_End)
                    event.accepted = scroll.keysToEnd(event.key === Qt.Key_End)
            }
            x: Kit.rem(0.75)
            y: Kit.rem(0.5)
            width: scroll.width - 2 * Kit.rem(0.75)

            // The row under the pointer, by the conversation's rule.
            property int hoveredIndex: -1
            RowPointer {
                id: pointer
                list: replies
                scrolling: scroll.moving
                menuHold: panel.menuHold
                onRowWanted: function(at) {
                    const held = rows.itemAt(replies.hoveredIndex)
                    const before = held !== null ? held.line : null
                    const entry = replies.childAt(at.x, at.y)
                    const under = entry !== null && entry.line !== undefined ? entry.line : null
                    const row = choose(before, under, at)
                    if (row !== before) replies.hoveredIndex = row !== null ? entry.index : -1
                }
            }

            Repeater {
                id: rows
                model: panel.view.threadMessages
                delegate: Column {
                    id: threadEntry
                    required property int index
                    required property var model
                    readonly property MessageRow line: threadRow
                    width: replies.width
                    bottomPadding: index === 0 ? Kit.rem(0.5) : 0

                    MessageRow {
                        id: threadRow
                        width: parent.width
                        view: panel.view
                        hovered: replies.hoveredIndex === threadEntry.index
                        // A row's "open thread" keeps this thread open.
                        threadRoot: panel.view.threadRoot
                        messageId: threadEntry.model.messageId
                        authorName: threadEntry.model.authorName
                        authorIsMe: threadEntry.model.authorIsMe
                        time: threadEntry.model.time
                        text: threadEntry.model.text
                        edited: threadEntry.model.edited
                        mentionsMe: threadEntry.model.mentionsMe
                        mentionRanges: threadEntry.model.mentionRanges
                        delivery: threadEntry.model.delivery
                        reactions: threadEntry.model.reactions
                        repliesText: threadEntry.model.repliesText
                        lastReplyHead: threadEntry.model.lastReplyHead
                        lastReplyTail: threadEntry.model.lastReplyTail
                        lastReplyAuthorName: threadEntry.model.lastReplyAuthorName
                        lastReplyAuthorIsMe: threadEntry.model.lastReplyAuthorIsMe
                        showThreadLink: false
                        hasQuote: false
                        quoteName: ""
                        quoteText: ""
                        daySeparator: false
                        separatorText: ""
                        grouped: threadEntry.model.grouped
                        stoppedHere: false
                    }
                    Rectangle {
                        objectName: "thread-root-rule"
                        visible: threadEntry.index === 0
                        width: parent.width
                        height: 1
                        color: Tokens.colors.border
                    }
                    Item {
                        visible: threadEntry.index === 0
                        width: 1
                        height: Kit.rem(0.5)
                    }
                }
            }
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: Kit.rem(0.75)
        Layout.rightMargin: Kit.rem(0.75)
        Layout.topMargin: Kit.rem(0.5)
        Layout.bottomMargin: Kit.rem(0.75)
        spacing: Kit.rem(0.375)

        KitSwitch {
            objectName: "also-in-channel"
            Layout.fillWidth: true
            checked: panel.view.alsoInChannel
            text: panel.view.alsoInChannelLabel
            onToggled: panel.view.setAlsoInChannel(checked)
        }
        Composer {
            id: threadComposer
            Layout.fillWidth: true
            inputId: "thread-composer"
            sendId: "thread-send"
            draft: panel.view.threadDraft
            placeholder: panel.view.threadPlaceholder
            onEdited: function(text) { panel.view.setThreadDraft(text) }
            onSubmitted: panel.view.submitThread()
        }
    }
}
