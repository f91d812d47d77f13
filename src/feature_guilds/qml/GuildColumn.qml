pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.Mascot
import Tavix.I18n

// The column of the open server: header, then its rooms and channels. What it shows comes from
// `column`; clicks go back to it.
Rectangle {
    id: root

    required property ColumnView column

    objectName: "column"
    implicitWidth: Kit.rem(15)
    color: Tokens.colors.surface1

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Tokens.colors.border
    }

    // Made only without servers: the column otherwise never shows it.
    Repeater {
        model: root.column.state === "no-servers" ? 1 : 0
        ColumnLayout {
            anchors.fill: root
            anchors.leftMargin: Kit.rem(1.5)
            anchors.rightMargin: Kit.rem(1.5)
            spacing: Kit.rem(0.75)
            Item { Layout.fillHeight: true }
            Mascot {
                objectName: "column-no-servers-mascot"
                elementId: "column-no-servers-mascot"
                Layout.alignment: Qt.AlignHCenter
                size: 5
                state: MascotState.Asleep
            }
            Text {
                objectName: "column-no-servers"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("guilds.no_servers", I18n.revision)
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                color: Tokens.colors.textSecondary
            }
            Item { Layout.fillHeight: true }
        }
    }

    ColumnLayout {
        visible: root.column.state === "server"
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(3.75)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Kit.rem(0.75)
                anchors.rightMargin: Kit.rem(0.75)
                spacing: Kit.rem(0.625)
                Mascot {
                    objectName: root.column.hostId
                    elementId: root.column.hostId
                    size: 2.5
                    state: root.column.mascotAsleep ? MascotState.Asleep : MascotState.Neutral
                    variant: root.column.mascotVariant
                }
                LayoutBox {
                    layout: names
                    Layout.minimumWidth: 0
                    ColumnLayout {
                        id: names
                        anchors.fill: parent
                        spacing: 0
                        Text {
                            Layout.fillWidth: true
                            text: root.column.serverName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Kit.fontFamily
                            font.pixelSize: Kit.rem(0.9375)
                            font.weight: 600
                            color: Tokens.colors.textPrimary
                        }
                        LayoutBox {
                            layout: counts
                            RowLayout {
                                id: counts
                                anchors.fill: parent
                                spacing: Kit.rem(0.25)
                                Text {
                                    Layout.minimumWidth: 0
                                    Layout.preferredWidth: implicitWidth
                                    text: root.column.roomsText
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    font.family: Kit.fontFamily
                                    font.pixelSize: Kit.rem(0.75)
                                    color: Tokens.colors.textSecondary
                                }
                                Text {
                                    visible: root.column.liveText !== ""
                                    text: "\u00b7"
                                    font.pixelSize: Kit.rem(0.75)
                                    color: Tokens.colors.textSecondary
                                }
                                Text {
                                    visible: root.column.liveText !== ""
                                    text: root.column.liveText
                                    textFormat: Text.PlainText
                                    font.family: Kit.fontFamily
                                    font.pixelSize: Kit.rem(0.75)
                                    font.weight: 600
                                    color: Tokens.colors.live
                                }
                                Item { Layout.fillWidth: true }
                            }
                        }
                    }
                }
                KitButton {
                    objectName: "column-invite"
                    size: Kit.Small
                    style: KitButton.Quiet
                    enabled: false
                    icon.source: "image://tavix/icons/user-plus.svg"
                    tooltip: root.column.inviteLabel
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Tokens.colors.border
            }
        }

        // Only the lines in sight are made, however many rooms and channels the server has. As the kit's
        // scrolling page does, it follows the keys: a line focused at the fold is scrolled whole into view (with a
        // margin); Page Up/Down, Home and End scroll it, and Up and Down while the list itself holds the
        // keys. After such a key the keys stay on their line while it is wholly in sight, else go to the
        // last stop wholly in sight (the first, scrolling up), ringed. Scrolled away otherwise (the wheel),
        // the list takes the keys before that line is gone, and Tab then goes on from the first or last stop
        // in sight.
        ListView {
            id: list
            objectName: "column-scroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            clip: true
            topMargin: Kit.rem(0.75)
            bottomMargin: Kit.rem(1)
            spacing: Kit.rem(0.25)
            // Enough for the line after the one a key reached, which is scrolled in with a margin.
            cacheBuffer: Kit.rem(4)
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: false
            currentIndex: -1
            model: root.column.lines
            Basic.ScrollBar.vertical: KitScrollBar { objectName: "column-scroll-bar" }

            readonly property real margin: Kit.rem(1)
            readonly property real firstY: originY - topMargin
            readonly property real lastY: Math.max(firstY, originY + contentHeight + bottomMargin - height)
            readonly property Item focused: Window.activeFocusItem

            function scrollTo(y) {
                contentY = Math.max(firstY, Math.min(lastY, y))
            }
            function holds(item) {
                for (let up = item; up !== null; up = up.parent) if (up === list.contentItem) return true
                return false
            }
            function inSight(item) {
                const box = item.mapToItem(list, 0, 0, item.width, item.height)
                return item.visible && box.y + box.height > 0 && box.y < height
            }
            function whollyInSight(item) {
                const box = item.mapToItem(list, 0, 0, item.width, item.height)
                return item.visible && box.y >= 0 && box.y + box.height <= height
            }
            function reveal(item) {
                if (!holds(item)) return
                const box = item.mapToItem(list, 0, 0, item.width, item.height)
                if (box.y + box.height + margin > height) scrollTo(contentY + box.y + box.height + margin - height)
                else if (box.y - margin < 0) scrollTo(contentY + box.y - margin)
            }
            // The made lines in the list's order.
            function madeLines() {
                const lines = []
                const children = list.contentItem.children
                for (let i = 0; i < children.length; ++i) {
                    const child = children[i]
                    if (child.objectName === "column-line" && child.index >= 0) lines.push(child)
                }
                return lines.sort((a, b) => a.index - b.index)
            }
            // Tab walks the items in the order of their parent's children, and a line is made where it
            // scrolls in, first or last: the made lines are put back in the list's order.
            function restack() {
                TabOrder.restack(madeLines())
            }
            function stopInSight(backwards, wholly) {
                const lines = madeLines()
                if (backwards) lines.reverse()
                const shown = wholly ? whollyInSight : inSight
                for (const line of lines) if (line.stop !== null && line.stop.visible && shown(line.stop)) return line.stop
                return null
            }
            // After a scroll by keys: the keys stay on a line wholly in sight, or move to the stop in sight
            // nearest the way the list went, so the ring is drawn where the eye is.
            function keepKeysInSight(down) {
                if (focused !== null && focused !== list && holds(focused) && whollyInSight(focused)) return
                const stop = stopInSight(down, true)
                if (stop !== null) stop.forceActiveFocus(Qt.TabFocusReason)
            }

            // One line, made as it scrolls into sight: a section's heading, an empty section's note, a room
            // block or a channel row, by the line's kind.
            delegate: Item {
                id: line
                required property int index
                required property string kind
                required property string itemId
                required property string elementId
                required property string name
                required property string summary
                required property string label
                required property bool isHere
                required property QtObject members
                required property bool selected
                required property bool lit
                required property string mark
                required property string unreadText
                // What Tab stops at in this line, if anything; the made line names it.
                property Item stop: null

                objectName: "column-line"
                // The part the line shows: only that of its kind is made.
                property Item made: null
                height: made?.implicitHeight ?? 0
                x: Kit.rem(0.5)
                width: list.width - Kit.rem(1)
                // The lint of Qt 6.4 takes Qt.callLater for a property that may not be a method.
                Component.onCompleted: Qt.callLater(list.restack) // qmllint disable type

                Repeater {
                    model: line.kind === "room" ? 1 : 0
                    ColumnRoomBlock {
                        id: block
                        Component.onCompleted: { line.made = block; line.stop = block.stop }
                        width: line.width
                        column: root.column
                        roomId: line.itemId
                        elementId: line.elementId
                        name: line.name
                        summary: line.summary
                        label: line.label
                        isHere: line.isHere
                        members: line.members
                    }
                }
                Repeater {
                    model: line.kind === "channel" ? 1 : 0
                    ColumnChannelRow {
                        id: channel
                        Component.onCompleted: { line.made = channel; line.stop = channel }
                        width: line.width
                        column: root.column
                        channelId: line.itemId
                        elementId: line.elementId
                        name: line.name
                        selected: line.selected
                        lit: line.lit
                        mark: line.mark
                        unreadText: line.unreadText
                    }
                }
                Repeater {
                    model: line.kind === "rooms" ? 1 : 0
                    Item {
                        id: roomsHeading
                        Component.onCompleted: line.made = roomsHeading
                        width: line.width
                        implicitHeight: Kit.rem(1.75 + 0.375)
                        SectionLabel {
                            x: Kit.rem(0.5)
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: (Kit.rem(1.75) - height) / 2
                            label: I18n.t("guilds.rooms", I18n.revision)
                        }
                    }
                }
                Repeater {
                    model: line.kind === "channels" ? 1 : 0
                    Item {
                        id: channelsHeading
                        Component.onCompleted: { line.made = channelsHeading; line.stop = lit }
                        width: line.width
                        implicitHeight: Kit.rem(1.75 + 0.375)
                        SectionLabel {
                            x: Kit.rem(0.5)
                            anchors.verticalCenter: lit.verticalCenter
                            label: I18n.t("guilds.channels", I18n.revision)
                        }
                        KitSwitch {
                            id: lit
                            objectName: "column-only-lit"
                            anchors.right: parent.right
                            anchors.rightMargin: Kit.rem(0.5)
                            anchors.bottom: parent.bottom
                            anchors.bottomMargin: (Kit.rem(1.75) - height) / 2
                            checked: root.column.onlyLit
                            text: I18n.t("guilds.only_lit", I18n.revision)
                            font.pixelSize: Kit.rem(0.6875)
                            onToggled: root.column.set_only_lit(checked)
                            HoverToolTip {
                                shown: lit.hovered
                                text: I18n.t("guilds.only_lit_hint", I18n.revision)
                            }
                        }
                    }
                }
                Repeater {
                    model: line.kind === "no-rooms" || line.kind === "no-channels" || line.kind === "nothing-new" ? 1 : 0
                    EmptyNote {
                        id: note
                        Component.onCompleted: line.made = note
                        objectName: line.elementId
                        key: {
                            switch (line.kind) {
                            case "no-rooms": return "guilds.no_rooms"
                            case "no-channels": return "guilds.no_channels"
                            default: return "guilds.nothing_new"
                            }
                        }
                    }
                }
            }

            // Tab comes in from outside at the first line made (Shift+Tab at the last), wherever the list
            // stands: on to the list's first stop, or its last, as if every line were made.
            function enter(backwards) {
                if (backwards) positionViewAtEnd()
                else positionViewAtBeginning()
                const lines = madeLines()
                if (backwards) lines.reverse()
                const line = lines.find(made => made.stop !== null)
                if (line === undefined) return
                line.stop.forceActiveFocus(backwards ? Qt.BacktabFocusReason : Qt.TabFocusReason)
                // The view's own end leaves out the margin round the lines, and a stop that held the keys
                // already is not revealed as they move.
                reveal(line.stop)
            }
            // Whether the list or one of its lines held the keys before they moved.
            property bool held: false
            onFocusedChanged: {
                const inside = focused !== null && (focused === list || holds(focused))
                const entered = inside && !held && focused !== list
                held = inside
                if (entered && (focused.focusReason === Qt.TabFocusReason || focused.focusReason === Qt.BacktabFocusReason)) {
                    // Once the window's keys have settled where Tab put them.
                    Qt.callLater(enter, focused.focusReason === Qt.BacktabFocusReason) // qmllint disable type
                    return
                }
                if (focused !== null && focused !== list) reveal(focused)
            }
            onContentYChanged: {
                if (focused === null || focused === list || !holds(focused) || inSight(focused)) return
                focused.focus = false
                list.forceActiveFocus(Qt.OtherFocusReason)
            }
            Keys.onPressed: function(event) {
                const line = Kit.rem(2.5)
                const mine = list.focused === list
                switch (event.key) {
                case Qt.Key_PageDown: scrollTo(contentY + height - line); keepKeysInSight(true); break
                case Qt.Key_PageUp: scrollTo(contentY - height + line); keepKeysInSight(false); break
                case Qt.Key_Home: scrollTo(firstY); keepKeysInSight(false); break
                case Qt.Key_End: scrollTo(lastY); keepKeysInSight(true); break
                case Qt.Key_Down: if (!mine) return; scrollTo(contentY + line); keepKeysInSight(true); break
                case Qt.Key_Up: if (!mine) return; scrollTo(contentY - line); keepKeysInSight(false); break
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
            TapHandler { onTapped: list.forceActiveFocus(Qt.MouseFocusReason) }
        }
    }
}
