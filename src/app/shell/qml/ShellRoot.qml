pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.Messages
import Tavix.Room
import Tavix.Updates
import Tavix.Shell

// The whole window content: title bar, the body row (rail, column, centre,
// the column over the centre in a narrow window), the room bar, the toasts
// and the hidden announcement for screen readers. It draws the Shell's state.
FocusScope {
    id: root
    required property Shell shell

    // What a Loader makes comes from its file: a Loader cannot make a component of this bound file. A
    // page not shown at start is so read when first shown rather than with this document.
    function page(module, name) { return "qrc:/qt/qml/Tavix/" + module + "/qml/" + name + ".qml" }

    Connections {
        target: root.shell
        // The narrow overlay borrows the keys itself once built and gives them back as it goes; the root's
        // focus is asked for at start, when it has closed, and when the window widens under it.
        function onFocusRequested() {
            if (root.shell.focusTarget !== Shell.Navigation && overlayLoader.item === null) shellBox.forceActiveFocus()
        }
    }

    // Where the keys land when nothing is left to give them back to (what held them went away, or a pick
    // opened another place): a conversation's composer, the room's stream button (the stop button once
    // live), or else the page's first control; ringed when the keys led there. While the countdown runs,
    // its cancel button, over whatever page; after it, the stream button on any page.
    function placeKeys(ringed) {
        const reason = ringed ? Qt.TabFocusReason : Qt.OtherFocusReason
        if (root.counting) {
            countdown.takeKeys(reason)
            return
        }
        const afterCountdown = root.keysToStream
        root.keysToStream = false
        if (afterCountdown && roomBar.focusStream(reason)) return
        const conversation = messagesPage.item as MessagesPage
        if (conversation !== null) {
            conversation.composer.focusInput(reason)
            return
        }
        if (root.shell.center === Shell.Room && roomBar.focusStream(reason)) return
        const first = root.firstControlOf(center)
        if (first !== null) first.forceActiveFocus(reason)
        else shellBox.forceActiveFocus()
    }
    // The first Tab stop inside `area`, or null.
    function firstControlOf(area) {
        const first = area.nextItemInFocusChain(true)
        for (let item = first; item !== null; item = item.parent) {
            if (item === area) return first
        }
        return null
    }
    // The countdown ended: keys it gives back that land go to the stream's button, on any page, since the
    // start button it took them from hides as the stream goes live and the stop button takes its place.
    // Given to a control first (back to the start button), they no longer wait for that.
    readonly property bool counting: root.shell.stageView.counting
    property bool keysToStream: false
    // The column over a narrow window's centre would cover the countdown's preview and texts.
    onCountingChanged: {
        if (counting) root.shell.closeNavigation()
        else keysToStream = true
    }
    KeyLanding {
        id: landing
        rest: shellBox
        onWanted: function(ringed) { root.placeKeys(ringed) }
    }
    // When what held the keys goes away with its page (a Home item opened, a room left), they fall to the
    // page's loader or to this scope; the landing places them then.
    Timer {
        id: keysCheck
        interval: 0
        onTriggered: {
            const holder = root.Window.activeFocusItem
            if (holder === null) return  // the window is not active
            if (holder === root || holder instanceof Loader || !holder.visible) landing.fell()
        }
    }
    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            const holder = root.Window.activeFocusItem
            if (holder === root || holder instanceof Loader) keysCheck.start()
            else if (holder !== null && holder !== shellBox && holder.visible) root.keysToStream = false
        }
    }
    Connections {
        target: root.shell
        function onChanged() { keysCheck.start() }
    }

    Rectangle {
        id: shellBox
        objectName: "shell"
        anchors.fill: parent
        focus: true
        // The window clears to the background colour already: a second fill of the whole window
        // costs each frame a full-window pass with the OpenGL renderer.
        color: "transparent"
        Keys.onEscapePressed: function(event) { event.accepted = false }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                objectName: "title-bar"
                Layout.fillWidth: true
                Layout.preferredHeight: Kit.rem(2.5)
                color: Tokens.colors.surface1

                Lockup {
                    anchors.left: parent.left
                    anchors.leftMargin: Kit.rem(0.75)
                    anchors.verticalCenter: parent.verticalCenter
                    size: 1.25
                }
                UpdateNotice {
                    objectName: "update-notice"
                    visible: !root.shell.updateRequired
                    anchors.right: parent.right
                    anchors.rightMargin: Kit.rem(0.5)
                    anchors.verticalCenter: parent.verticalCenter
                    view: root.shell.updateNotice
                }
            }

            Loader {
                active: root.shell.updateRequired
                visible: active
                Layout.fillWidth: true
                Layout.fillHeight: true
                Component.onCompleted: setSource(root.page("Updates", "UpdateBlock"), { view: root.shell.updateBlock })
            }

            Item {
                id: body
                objectName: "body"
                visible: !root.shell.updateRequired
                Layout.fillWidth: true
                Layout.fillHeight: true

                RowLayout {
                    anchors.fill: parent
                    spacing: 0

                    LightPane {
                        objectName: "rail-light"
                        Layout.preferredWidth: Kit.rem(3.5)
                        Layout.fillHeight: true
                        GuildRail { anchors.fill: parent; rail: root.shell.railView }
                    }
                    Loader {
                        active: !root.shell.narrow
                        visible: active
                        Layout.preferredWidth: active ? Kit.rem(15) : 0
                        Layout.fillHeight: true
                        Component.onCompleted: setSource(root.page("Shell", "ColumnPane"), { column: root.shell.columnView })
                    }
                    Item {
                        id: center
                        objectName: "center"
                        Layout.fillWidth: true
                        Layout.fillHeight: true

                        Loader {
                            active: root.shell.center === Shell.Home
                            anchors.fill: parent
                            Component.onCompleted: setSource(root.page("Guilds", "HomePage"), { home: root.shell.homeView })
                        }
                        Loader {
                            id: messagesPage
                            objectName: active ? "page-messages" : ""
                            active: root.shell.center === Shell.Messages
                            anchors.fill: parent
                            Component.onCompleted: setSource(root.page("Messages", "MessagesPage"),
                                                             { view: root.shell.messagesView, guilds: root.shell.guildsModel })
                        }
                        Loader {
                            objectName: active ? "page-performance" : ""
                            active: root.shell.center === Shell.Performance
                            anchors.fill: parent
                            Component.onCompleted: setSource(root.page("Performance", "PerformancePage"),
                                                             { view: root.shell.performanceView })
                        }
                        Loader {
                            active: root.shell.center === Shell.Room
                            anchors.fill: parent
                            Component.onCompleted: setSource(root.page("Room", "StagePage"), { view: root.shell.stageView })
                        }
                        Loader {
                            objectName: active ? "page-settings" : ""
                            active: root.shell.center === Shell.Settings
                            anchors.fill: parent
                            Component.onCompleted: setSource(root.page("Settings", "SettingsPage"),
                                                             { view: root.shell.settingsView })
                        }
                        // Over whichever page shows while the stream counts down: the sheet's confirm may come
                        // from a channel or Settings as well as from the stage, and the page may change meanwhile.
                        StageCountdown {
                            id: countdown
                            anchors.fill: parent
                            view: root.shell.stageView
                        }
                        // Made only while shown: hidden, the overlay neither draws nor reads anything. It
                        // sits below the pages' header rows, whose buttons it would cover.
                        Loader {
                            active: root.shell.showPerformanceHud
                            anchors.top: parent.top
                            anchors.right: parent.right
                            anchors.topMargin: Kit.rem(3.5)
                            anchors.rightMargin: Kit.rem(0.5)
                            Component.onCompleted: setSource(root.page("Kit", "KitFpsOverlay"), { objectName: "fps-overlay" })
                        }
                    }
                }

                Loader {
                    id: overlayLoader
                    z: 1
                    active: root.shell.narrow && root.shell.navigationOpen
                    x: Kit.rem(3.5)
                    width: Kit.rem(15)
                    height: parent.height
                    Component.onCompleted: setSource(root.page("Shell", "NavigationOverlay"), { shell: root.shell })
                }
            }

            RoomBar {
                id: roomBar
                visible: !root.shell.updateRequired
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                view: root.shell.roomBarView
            }
        }

        ListView {
            objectName: "toasts"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Kit.rem(1)
            // Above the room bar while in a room: over it a toast would hide its buttons for its seconds.
            anchors.bottomMargin: Kit.rem(1) + (roomBar.visible ? roomBar.height : 0)
            width: Kit.rem(22)
            height: contentHeight
            spacing: Kit.rem(0.5)
            interactive: false
            model: root.shell.toasts
            // The roles arrive through `model`: a delegate that declared `title` or `message` again
            // would hide the toast's own properties, which are the ones it draws.
            delegate: KitToast {
                id: toast
                required property var model
                width: ListView.view.width
                title: model.title
                message: model.message
                Timer { interval: 6000; running: true; onTriggered: root.shell.toasts.dismiss(toast.model.toastId) }
                onCloseRequested: root.shell.toasts.dismiss(model.toastId)
            }
        }

        // Any press outside the overlay closes it, on the title bar, the room bar or a toast as well, and still
        // reaches what lies beneath.
        MouseArea {
            anchors.fill: parent
            enabled: overlayLoader.active
            onPressed: function(mouse) {
                const item = overlayLoader.item as NavigationOverlay
                if (item) {
                    const p = mapToItem(item, mouse.x, mouse.y)
                    if (p.x < 0 || p.y < 0 || p.x > item.width || p.y > item.height) {
                        item.giveKeysBackNow()
                        root.shell.closeNavigation()
                    }
                }
                mouse.accepted = false
            }
        }

        Item {
            objectName: "sound-announcement"
            x: 0
            y: 0
            width: 0
            height: 0
            clip: true
            Accessible.role: Accessible.StatusBar
            Accessible.name: root.shell.announcement
            Text { text: root.shell.announcement; textFormat: Text.PlainText }
        }
    }
}
