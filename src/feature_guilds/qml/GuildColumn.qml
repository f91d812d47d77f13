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
                            objectName: "column-server-name"
                            Layout.fillWidth: true
                            text: root.column.serverName
                            textFormat: Text.PlainText
                            horizontalAlignment: Text.AlignLeft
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
                                RowLabel {
                                    objectName: "column-rooms-text"
                                    text: root.column.roomsText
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
                                    objectName: "column-live-text"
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

        // Only the lines in sight are made, however many rooms and channels the server has. It follows the
        // rule of every scrolling view (`KeysInSight`): a line focused at the fold is scrolled whole into view
        // (with a margin); Page Up/Down, Home and End scroll it, and Up and Down while the list itself holds
        // the keys. After such a key the keys stay on their line while it is wholly in sight, else go to the
        // last stop wholly in sight (the first, scrolling up), ringed. Scrolled away otherwise (the wheel),
        // the list takes the keys before that line is gone, and Tab then goes on from the first or last stop
        // in sight. Tab walks the lines in the order of their places, though a line is made where it scrolls
        // in, first or last; from outside it comes in at the list's first stop (Shift+Tab at its last), as if
        // every line were made.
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

            KeysInSight {
                id: sight
                objectName: "column-keys-in-sight"
                view: list
                margin: Kit.rem(1)
                line: Kit.rem(2.5)
                ordered: true
                entersAtEnds: true
            }
            Keys.onPressed: function(event) { event.accepted = sight.answer(event.key) }
            TapHandler {
                onTapped: {
                    list.forceActiveFocus(Qt.MouseFocusReason)
                    sight.keysRinged = false
                }
            }
            // On the list, not its content, inside its edge: the list holds the keys with no line in sight.
            Item {
                parent: list
                anchors.fill: parent
                anchors.margins: 3
                z: 1
                FocusRings {
                    objectName: "column-scroll-ring"
                    visible: sight.keysRinged && list.Window.activeFocusItem === list
                    surface: Tokens.colors.surface1
                }
            }

            // One line, made as it scrolls into sight: a section's heading, an empty section's note, a room
            // block or a channel row, by the line's kind.
            delegate: Item {
                id: line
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
                objectName: "column-line"
                // The part the line shows: only that of its kind is made.
                property Item made: null
                height: made?.implicitHeight ?? 0
                x: Kit.rem(0.5)
                width: list.width - Kit.rem(1)

                Repeater {
                    model: line.kind === "room" ? 1 : 0
                    ColumnRoomBlock {
                        id: block
                        Component.onCompleted: line.made = block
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
                        Component.onCompleted: line.made = channel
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
                        Component.onCompleted: line.made = channelsHeading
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
        }
    }
}
