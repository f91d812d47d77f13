import QtQuick
import Tavix.Kit
import Tavix.Guilds
import Tavix.Shell
import Tavix.Dialogs

// The column over the centre of a narrow window, made only while open; Escape asks the Shell to close it.
// It holds the keys while it shows: Tab goes round its own rooms and channels, and nothing under it gets
// a key.
FocusScope {
    id: overlay
    required property Shell shell
    objectName: "navigation"
    Keys.onEscapePressed: overlay.shell.closeNavigation()
    // Made after the Shell asked for the focus here: it borrows the keys once built and gives them back as
    // it goes (to the button that opened it, or to the place a pick opened).
    KeyHolder { id: keys; scope: overlay; active: true }
    KeyPresses { id: presses }
    // The overlay itself draws no ring and answers no key: opened by the keys, they go on to its first stop,
    // ringed, so Enter and the arrows act there at once. Opened by a click they stay here until a key, which
    // puts them there the same way and does nothing else (Tab and Shift+Tab go round as ever, Escape closes).
    function keysToFirstStop() { trap.firstStop()?.forceActiveFocus(Qt.TabFocusReason) }
    // The column's list makes its lines as it is first laid out, before the first frame: the keys wait here
    // for them, unless something moved them meanwhile.
    property bool firstStopWanted: false
    function placeWantedKeys() {
        if (!firstStopWanted) return
        if (overlay.Window.activeFocusItem !== overlay) firstStopWanted = false
        else if (trap.firstStop() !== null) {
            firstStopWanted = false
            keysToFirstStop()
        }
    }
    Component.onCompleted: {
        firstStopWanted = presses.focusReason() === Qt.TabFocusReason
        placeWantedKeys()
    }
    Connections {
        target: overlay.Window.window
        enabled: overlay.firstStopWanted
        function onFrameSwapped() { overlay.placeWantedKeys() }
    }
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Escape || overlay.Window.activeFocusItem !== overlay) return
        keysToFirstStop()
        event.accepted = true
    }
    // Closed by a press outside, it gives the keys back at once, before the press hands them to what it
    // reached: given back later, they would leave that button between its press and its release, which
    // then clicks nothing.
    function giveKeysBackNow() { keys.giveBackNow() }
    FocusTrap { id: trap; scope: overlay }

    Rectangle {
        objectName: "navigation-shadow"
        anchors.fill: parent
        anchors.margins: -Kit.rem(0.5)
        color: Tokens.colors.scrim
        opacity: 0.4
    }
    Rectangle {
        anchors.fill: parent
        color: Tokens.colors.background
    }
    // The pointer stops here: nothing beneath the overlay gets it, nor is hovered
    // (a tooltip under it would stay).
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true }
    GuildColumn { anchors.fill: parent; column: overlay.shell.columnView }
}
