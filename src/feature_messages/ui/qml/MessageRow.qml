pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages

// One message of a conversation, drawn from the roles of the view's message list: the day separator and
// the "you stopped here" divider above it, then avatar, name and time, the quoted message, the text
// with its highlights, the delivery state, the reactions, the thread link, and the hover toolbar.
// Positioners, not layouts: every height is the sum of what is shown, so it follows the content at
// once (reuse, a late width, a change of text) and never keeps an earlier, taller one. What only some
// rows show (the dividers, the quote, the sending and failed lines, the chips, the thread link) is
// made only while shown, the toolbar when first needed.
Column {
    id: entry

    required property MessagesView view
    required property string messageId
    required property string authorName
    required property bool authorIsMe
    required property string time
    required property string text
    required property bool edited
    required property bool mentionsMe
    required property var mentionRanges
    required property int delivery
    required property var reactions
    required property string repliesText
    required property string lastReplyHead
    required property string lastReplyTail
    required property string lastReplyAuthorName
    required property bool lastReplyAuthorIsMe
    required property bool showThreadLink
    required property bool hasQuote
    required property string quoteName
    required property string quoteText
    required property bool daySeparator
    required property string separatorText
    required property bool grouped
    required property bool stoppedHere
    // Inside the thread panel: the thread shown, which the row's "open thread" keeps open.
    property string threadRoot: ""
    // Whether the pointer is over the row: told by the list the row is in (see RowPointer), which
    // follows the list as it moves under a resting pointer and keeps the row hovered while the pointer is
    // on its toolbar, and while its menu is open once hovered, wherever the pointer goes. A
    // hover handler in every row had each drawn frame's hover check walk through every row.
    property bool hovered: false
    // Where the row proper starts below the dividers, and whether `point` (in the row's coordinates)
    // is over its toolbar, which stands out above the row.
    readonly property real rowTop: row.y
    // Set by a list that walks its rows itself: Tab past the row's last stop (or Shift+Tab before its
    // first) then goes to the list as `tabbedOut`. Elsewhere the rows stand in the window's own chain.
    property bool leavesByList: false
    signal tabbedOut(bool forward)
    // Whether the keys are on the row or on one of its buttons: a focused row offers what a hovered
    // one does.
    readonly property bool keysInside: holds(Window.activeFocusItem)
    function holds(item) {
        for (let up = item; up !== null; up = up.parent) {
            if (up === entry) return true
        }
        return false
    }
    // The row's Tab stops in reading order: the row, its toolbar, then what its body offers.
    function stops() {
        const found = [row]
        // The toolbar shows once the keys are in the row: its buttons count while it is hidden.
        const walk = function(item, hidden) {
            if (!hidden && !item.visible) return
            if (item.rowStop === true && item.enabled) found.push(item)
            for (let i = 0; i < item.children.length; ++i) walk(item.children[i], hidden)
        }
        if (toolbar.item !== null) walk(toolbar.item, true)
        walk(body, false)
        return found
    }
    // Where the keys were before they came to the row: outside the list the window's chain brings
    // Shift+Tab from below onto the row itself, its first stop, and they go on to its last. Once the
    // window has done moving them: within its move, a scope above the row would hand them back.
    property Item keysBefore: null
    function focusLastFromBelow() { if (row.activeFocus) focusLast() }
    Connections {
        target: entry.leavesByList ? null : entry.Window.window
        function onActiveFocusItemChanged() {
            const item = entry.Window.activeFocusItem
            if (item === null) return
            if (!entry.holds(item)) {
                entry.keysBefore = item
                return
            }
            const from = entry.keysBefore
            entry.keysBefore = null
            if (item === row && from !== null && from.mapToItem(row, 0, 0).y >= row.height)
                Qt.callLater(entry.focusLastFromBelow)
        }
    }
    function focusFirst() { row.forceActiveFocus(Qt.TabFocusReason) }
    function focusLast() {
        // Its toolbar is made now, so that Shift+Tab lands on its last button.
        if (entry.sent) toolbar.wanted = true
        const all = stops()
        all[all.length - 1].forceActiveFocus(Qt.BacktabFocusReason)
    }
    // Tab and Shift+Tab from whichever stop of the row holds the keys.
    function tab(forward) {
        const all = stops()
        const next = Math.max(0, all.indexOf(Window.activeFocusItem)) + (forward ? 1 : -1)
        if (next >= 0 && next < all.length) {
            all[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        } else if (leavesByList) {
            tabbedOut(forward)
        } else {
            const beyond = row.nextItemInFocusChain(forward)
            if (beyond !== null) beyond.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
        }
    }
    function toolbarContains(point) {
        const bar = toolbar.item
        return bar !== null && bar.visible && bar.contains(bar.mapFromItem(entry, point.x, point.y))
    }

    readonly property bool sent: entry.delivery === Delivery.Sent
    readonly property string richText: RowText.html(entry.text, entry.mentionRanges,
                                                    entry.edited ? I18n.t("messages.edited", I18n.revision) : "",
                                                    Tokens.colors.brandBright, Tokens.colors.brandSoft,
                                                    Tokens.colors.textMuted)

    function openThread() { entry.view.openThread(entry.threadRoot !== "" ? entry.threadRoot : entry.messageId) }
    // The menu the row has open, until it closes (and is gone).
    property ReactionMenu menuShown: null
    // Shown, not only made: a closed menu lingers until it is gone.
    readonly property bool menuOpen: menuShown !== null && menuShown.visible
    function closeMenu() { if (menuShown !== null) menuShown.close() }
    // Beside `anchor`, or at `point` of it where a pointer asked for the row's menu. A second click on the
    // button that opened it closes it.
    function openMenu(anchor, withActions, point) {
        if (menuShown !== null && menuShown.visible && menuShown.parent === anchor && point === undefined) {
            closeMenu()
            return null
        }
        const menu = reactionMenu.createObject(anchor, { view: entry.view, messageId: entry.messageId,
                                                         withActions: withActions,
                                                         objectName: "dropdown-menu:" + anchor.objectName })
                     as ReactionMenu
        menu.replyChosen.connect(function() { entry.view.replyTo(entry.messageId) })
        menu.openThreadChosen.connect(entry.openThread)
        // Opened from the keys, the menu hands them back to its button once it closes.
        if (anchor.activeFocus) {
            menu.closed.connect(function() {
                if (anchor.visible) anchor.forceActiveFocus(Qt.TabFocusReason)
            })
        }
        entry.menuShown = menu
        if (point !== undefined) menu.openAt(point)
        else menu.openBeside(anchor)
        return menu
    }

    // The chips by key, changed in place: a chip whose count moves stays the same item, and keeps the
    // keys a person gave it.
    ListModel { id: chipModel }
    function syncChips() {
        const fresh = entry.reactions
        let i = 0
        for (; i < fresh.length; ++i) {
            const reaction = fresh[i]
            let held = -1
            for (let j = i; j < chipModel.count; ++j) {
                if (chipModel.get(j).key === reaction.key) {
                    held = j
                    break
                }
            }
            if (held < 0) {
                chipModel.insert(i, reaction)
                continue
            }
            if (held > i) chipModel.remove(i, held - i)
            chipModel.set(i, reaction)
        }
        if (chipModel.count > i) chipModel.remove(i, chipModel.count - i)
    }
    onReactionsChanged: syncChips()
    Component.onCompleted: syncChips()

    Component {
        id: reactionMenu
        ReactionMenu {}
    }

    Repeater {
        model: entry.daySeparator ? 1 : 0
        Item {
            width: entry.width
            implicitHeight: daySeparator.height + 2 * Kit.rem(0.5)
            RowSeparator {
                id: daySeparator
                objectName: "day-separator"
                x: Kit.rem(0.5)
                y: Kit.rem(0.5)
                width: parent.width - 2 * Kit.rem(0.5)
                label: entry.separatorText
            }
        }
    }
    Repeater {
        model: entry.stoppedHere ? 1 : 0
        Item {
            width: entry.width
            implicitHeight: stoppedHere.height + 2 * Kit.rem(0.5)
            RowSeparator {
                id: stoppedHere
                objectName: "stopped-here"
                x: Kit.rem(0.5)
                y: Kit.rem(0.5)
                width: parent.width - 2 * Kit.rem(0.5)
                label: I18n.t("messages.stopped_here", I18n.revision)
                labelColor: Tokens.colors.brand
                ruleColor: Qt.rgba(Tokens.colors.brand.r, Tokens.colors.brand.g, Tokens.colors.brand.b,
                                   Tokens.colors.brand.a * 0.5)
            }
        }
    }
    Item {
        // A row that starts a group with nothing above it keeps its distance from the group before.
        objectName: "group-gap"
        visible: !entry.daySeparator && !entry.stoppedHere && !entry.grouped
        width: entry.width
        height: Kit.rem(0.625)
    }

    Rectangle {
        id: row
        objectName: entry.messageId
        width: entry.width
        height: Math.max(avatarColumn.height, body.height) + 2 * Kit.rem(0.25)
        radius: Tokens.radii.sm
        color: entry.mentionsMe ? Qt.rgba(Tokens.colors.brandSoft.r, Tokens.colors.brandSoft.g,
                                          Tokens.colors.brandSoft.b, Tokens.colors.brandSoft.a * 0.55)
                                : entry.hovered || entry.keysInside ? Tokens.colors.surface1 : "transparent"
        // The row is a Tab stop; its buttons are reached from it (see `tab`), in order.
        activeFocusOnTab: !entry.leavesByList
        Keys.onTabPressed: function(event) {
            event.accepted = true
            entry.tab(true)
        }
        Keys.onBacktabPressed: function(event) {
            event.accepted = true
            entry.tab(false)
        }
        FocusRings { visible: row.activeFocus }

        Rectangle {
            objectName: "mention-bar"
            visible: entry.mentionsMe
            width: 2
            height: parent.height
            radius: 1
            color: Tokens.colors.brand
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.RightButton
            enabled: entry.sent
            onClicked: function(mouse) { entry.openMenu(row, true, Qt.point(mouse.x, mouse.y)) }
        }

        Item {
            id: avatarColumn
            objectName: "avatar-column"
            x: Kit.rem(0.5)
            y: Kit.rem(0.25)
            width: Kit.rem(2.25)
            height: entry.grouped ? 0 : Kit.rem(2.25) + Kit.rem(0.125)
            Initials {
                objectName: "avatar"
                visible: !entry.grouped
                y: Kit.rem(0.125)
                name: entry.authorName
                size: 2.25
                branded: entry.authorIsMe
            }
        }

        Column {
            id: body
            objectName: "body"
            x: avatarColumn.x + avatarColumn.width + Kit.rem(0.75)
            y: Kit.rem(0.25)
            width: Math.max(0, row.width - x - Kit.rem(0.5))

            Item {
                id: header
                objectName: "header"
                visible: !entry.grouped
                width: body.width
                height: authorLabel.height
                Text {
                    id: authorLabel
                    objectName: "author"
                    width: Math.min(implicitWidth, header.width - timeLabel.implicitWidth - Kit.rem(0.5))
                    text: entry.authorName
                    textFormat: Text.PlainText
                    // Names and texts start beside the avatar, as the interface reads, in either direction.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.875)
                    font.weight: 600
                    color: Tokens.colors.textPrimary
                }
                Text {
                    id: timeLabel
                    objectName: "time"
                    x: authorLabel.width + Kit.rem(0.5)
                    anchors.baseline: authorLabel.baseline
                    text: entry.time
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.6875)
                    color: Tokens.colors.textMuted
                }
            }

            Repeater {
                model: entry.hasQuote ? 1 : 0
                // The quoted author is cut where the line would leave the quote less than its own width
                // or half the line.
                RowLayout {
                    id: quoteRow
                    objectName: "quote"
                    width: body.width
                    spacing: Kit.rem(0.375)
                    readonly property real room: Math.max(0, width - quoteIcon.size - 2 * spacing)
                    readonly property real quoteRoom: Math.min(Math.ceil(quoteText.implicitWidth), room / 2)
                    readonly property real nameWidth:
                        Math.max(0, Math.min(Math.ceil(quoteName.implicitWidth), room - quoteRoom))
                    KitIcon {
                        id: quoteIcon
                        Layout.minimumWidth: size
                        path: "icons/corner-up-left.svg"
                        size: Kit.rem(0.8125)
                        color: Tokens.colors.textSecondary
                    }
                    RowLabel {
                        id: quoteName
                        objectName: "quote-name"
                        Layout.maximumWidth: quoteRow.nameWidth
                        text: entry.quoteName
                        font.pixelSize: Kit.rem(0.8125)
                        font.weight: 600
                        color: Tokens.colors.textSecondary
                    }
                    RowLabel {
                        id: quoteText
                        objectName: "quote-text"
                        Layout.maximumWidth: Math.max(0, quoteRow.room - quoteRow.nameWidth)
                        text: entry.quoteText
                        font.pixelSize: Kit.rem(0.8125)
                        color: Tokens.colors.textSecondary
                    }
                }
            }

            Text {
                objectName: "message-text"
                readonly property bool rich: entry.richText !== ""
                width: body.width
                // Rich text only where highlights need it; its markup escapes every character. Its lines
                // are laid where the plain text's are, so every row keeps the same line pitch.
                text: rich ? entry.richText : entry.text
                textFormat: rich ? Text.RichText : Text.PlainText
                readonly property var richPadding: rich ? RowText.richPadding(font, entry.text, lineHeight) : null
                topPadding: rich ? richPadding.top : 0
                bottomPadding: rich ? richPadding.bottom : 0
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.9375)
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.6
                color: entry.delivery === Delivery.Sending ? Tokens.colors.textMuted
                     : entry.delivery === Delivery.Failed ? Tokens.colors.textSecondary : Tokens.colors.textPrimary
            }

            Repeater {
                model: entry.delivery === Delivery.Sending ? 1 : 0
                Text {
                    objectName: "sending"
                    text: I18n.t("messages.sending", I18n.revision)
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.75)
                    color: Tokens.colors.textMuted
                }
            }
            Repeater {
                model: entry.delivery === Delivery.Failed ? 1 : 0
                Row {
                    objectName: "failed"
                    spacing: Kit.rem(0.5)
                    KitIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        path: "icons/triangle-alert.svg"
                        size: Kit.rem(0.8125)
                        color: Tokens.colors.destructive
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: I18n.t("messages.failed", I18n.revision)
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.75)
                        color: Tokens.colors.destructive
                    }
                    KitButton {
                        objectName: "retry"
                        property bool rowStop: true
                        focusPolicy: Qt.ClickFocus
                        activeFocusOnTab: false
                        anchors.verticalCenter: parent.verticalCenter
                        size: Kit.XSmall
                        text: I18n.t("messages.retry", I18n.revision)
                        // A click leaves the keys with the composer the person was writing in; from the
                        // keys they stay in the row.
                        onClicked: {
                            if (!visualFocus)
                                entry.view.focusRequested(entry.threadRoot !== "" ? "thread-composer" : "composer")
                            entry.view.retryMessage(entry.messageId)
                        }
                    }
                }
            }

            Repeater {
                model: entry.reactions.length > 0 ? 1 : 0
                ReactionsRow {
                    width: body.width
                    chips: chipModel
                    onReactionToggled: function(key) { entry.view.toggleReaction(entry.messageId, key) }
                    onAddReactionChosen: function(button) { entry.openMenu(button, false) }
                }
            }

            Repeater {
                model: entry.showThreadLink ? 1 : 0
                ThreadLink {
                    maximumWidth: body.width
                    repliesText: entry.repliesText
                    lastReplyHead: entry.lastReplyHead
                    lastReplyTail: entry.lastReplyTail
                    lastReplyAuthorName: entry.lastReplyAuthorName
                    lastReplyAuthorIsMe: entry.lastReplyAuthorIsMe
                    onOpenThreadChosen: entry.openThread()
                }
            }
        }

        Repeater {
            id: toolbar
            // Made the first time the row is hovered or its toolbar takes the focus, then kept. Drawn too
            // while a menu opened from it by the keys holds them, beside the button it came from.
            property bool wanted: false
            property Item item: null
            onItemAdded: function(index, added) { item = added }
            onItemRemoved: item = null
            readonly property bool shown: entry.sent && (entry.hovered || entry.keysInside || entry.menuOpen)
            onShownChanged: if (shown) wanted = true
            model: entry.sent && wanted ? 1 : 0
            RowToolbar {
                visible: toolbar.shown
                // By the row, not the parent: a reused row whose message is not sent drops its toolbar,
                // and on the way out the toolbar has no parent.
                x: row.width - width - Kit.rem(0.5)
                y: -Kit.rem(0.75)
                z: 2
                onReactChosen: function(button) { entry.openMenu(button, false) }
                onReplyChosen: entry.view.replyTo(entry.messageId)
                onOpenThreadChosen: entry.openThread()
            }
        }
    }
}
