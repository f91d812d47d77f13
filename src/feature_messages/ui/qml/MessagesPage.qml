import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Mascot
import Tavix.I18n
import Tavix.Messages
import QtQuick.Controls.Basic as Basic

// The conversation page: the channel header, the message list (or the blank, empty or failed state),
// the bars and the channel composer; a thread or members panel at the right, laid over the
// conversation's right edge in a narrow window. Everything comes from `view`; `guilds` names the
// server's people. It draws no background of its own: the Shell's, of the same colour, shows through,
// which spares a fill of the whole page in every frame.
Item {
    id: page

    required property MessagesView view
    property var guilds: null

    readonly property alias list: messageList
    // The conversation's rows and the thread's hover by one pointer: one row at a time keeps it for its menu.
    RowMenuHold { id: rowMenuHold }
    readonly property Composer composer: composerArea.composer

    objectName: "messages"
    clip: true

    ServerPeople {
        id: serverPeople
        view: page.view
        guilds: page.guilds
    }

    Connections {
        target: page.view
        function onFocusRequested(target) {
            if (target === "thread-composer") {
                const panel = wideSide.item || narrowSide.item
                if (panel && panel.composer) panel.composer.takeKeys()
            } else {
                page.composer.takeKeys()
            }
        }
        function onScrollToEndRequested() { messageList.scrollToEnd() }
    }

    // Page Up and Page Down page through the conversation while the person writes, and leave the draft
    // and its cursor alone; Home and End stay the input's.
    // The lint of Qt 6.4 does not see QtQuick's StandardKey enum: these two lines go unchecked.
    Shortcut {
        sequences: [StandardKey.MoveToPreviousPage] // qmllint disable unqualified
        enabled: page.composer.inputFocused && messageList.count > 0
        onActivated: messageList.scrollByPage(-1)
    }
    Shortcut {
        sequences: [StandardKey.MoveToNextPage] // qmllint disable unqualified
        enabled: page.composer.inputFocused && messageList.count > 0
        onActivated: messageList.scrollByPage(1)
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Anchored, not laid out: the composer area's height follows what it shows at once, and the list
        // takes what is left above it.
        Item {
            objectName: "conversation"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0

            ChannelHeader {
                id: header
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                view: page.view
                people: serverPeople
            }

            Item {
                anchors.top: header.bottom
                anchors.bottom: composerArea.top
                anchors.left: parent.left
                anchors.right: parent.right

                // While "jump to latest" shows, the list's bottom is cut off under it, so the button covers
                // no row. The list keeps its size: nothing moves or stops when the button comes or goes.
                Item {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: parent.height - (jumpToLatest.visible ? jumpToLatest.height + 2 * Kit.rem(0.375) : 0)
                    clip: true

                    MessageList {
                        id: messageList
                        width: parent.width
                        height: parent.parent.height
                        seenHeight: parent.height
                        view: page.view
                        menuHold: rowMenuHold
                        visible: count > 0
                        Basic.ScrollBar.vertical: listScrollBar
                    }
                }
                // The list as a Tab stop: the kit's ring, inside its edges, which the page cuts off.
                FocusRings {
                    objectName: "message-list-focus"
                    anchors.fill: parent
                    anchors.margins: 3
                    visible: messageList.keyboardFocus
                    radius: Tokens.radii.sm
                }
                KitScrollBar {
                    id: listScrollBar
                    objectName: "message-scrollbar"
                    visible: messageList.visible
                    anchors.right: parent.right
                    anchors.top: parent.top
                    height: messageList.height
                }
                KitButton {
                    id: jumpToLatest
                    objectName: "jump-to-latest"
                    visible: messageList.latestOutOfSight
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: Kit.rem(0.375)
                    size: Kit.Small
                    icon.source: "image://tavix/icons/arrow-down.svg"
                    text: I18n.t("messages.jump_to_latest", I18n.revision)
                    // The button hides itself as the list reaches the end: the keys go on to the composer.
                    onClicked: {
                        messageList.scrollToEnd()
                        page.composer.takeKeys()
                    }
                }

                ColumnLayout {
                    objectName: "state-box"
                    visible: page.view.centre !== MessagesView.Rows
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 2 * Kit.rem(2), implicitWidth)

                    // An empty channel is rare: its mascot and texts are made when one shows.
                    // Its component sees no id of this file: the channel's name goes in.
                    Loader {
                        id: emptyState
                        objectName: "empty-state"
                        active: page.view.centre === MessagesView.Empty
                        visible: active
                        Layout.fillWidth: true
                        sourceComponent: EmptyState {}
                        Binding {
                            target: emptyState.item
                            property: "channelName"
                            value: page.view.channelName
                            when: emptyState.item !== null
                        }
                    }
                }
            }

            ComposerArea {
                id: composerArea
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                view: page.view
            }
        }

        SidePanelLoader {
            id: wideSide
            view: page.view
            menuHold: rowMenuHold
            people: serverPeople
            active: !page.view.narrow && page.view.shownPanel !== SidePanel.None
            visible: active
            Layout.preferredWidth: Math.min(Kit.rem(21.25), page.width)
            Layout.fillHeight: true
            sourceComponent: page.view.shownPanel === SidePanel.Thread ? threadPanel : membersPanel
        }
    }

    // Narrow: over the conversation's right edge, with a shadow, never wider than the page.
    Item {
        objectName: "side-overlay"
        visible: narrowSide.active
        z: 1
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Math.min(Kit.rem(21.25), page.width)

        Rectangle {
            objectName: "side-shadow"
            anchors.right: parent.left
            width: Kit.rem(1.5)
            height: parent.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(Tokens.colors.scrim.r, Tokens.colors.scrim.g,
                                                           Tokens.colors.scrim.b, 0.35) }
            }
        }
        SidePanelLoader {
            id: narrowSide
            view: page.view
            menuHold: rowMenuHold
            people: serverPeople
            anchors.fill: parent
            active: page.view.narrow && page.view.shownPanel !== SidePanel.None
            sourceComponent: page.view.shownPanel === SidePanel.Thread ? threadPanel : membersPanel
        }
    }

    // A loaded component sees no id of this file: the panel reads the view, the people and the hover's hold
    // from its Loader.
    Component {
        id: threadPanel
        ThreadPanel {
            view: (parent as SidePanelLoader).view
            menuHold: (parent as SidePanelLoader).menuHold
        }
    }
    Component {
        id: membersPanel
        MembersPanel {
            view: (parent as SidePanelLoader).view
            people: (parent as SidePanelLoader).people
        }
    }

    component EmptyState: ColumnLayout {
        id: emptyBox
        property string channelName
        spacing: Kit.rem(0.625)

        Mascot {
            objectName: "empty-mascot"
            elementId: "empty-mascot"
            Layout.alignment: Qt.AlignHCenter
            size: 7
            state: MascotState.Asleep
        }
        Text {
            objectName: "empty-title"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("messages.empty.title", I18n.revision)
            textFormat: Text.PlainText
            font.family: Tokens.fonts.display
            font.pixelSize: Kit.rem(1.3125)
            font.weight: 700
            color: Tokens.colors.textPrimary
        }
        Text {
            objectName: "empty-hint"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.tArgs("messages.empty.hint", { channel: emptyBox.channelName }, I18n.revision)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.family: Kit.fontFamily
            font.pixelSize: Kit.fontSize
            color: Tokens.colors.textSecondary
        }
    }
}

