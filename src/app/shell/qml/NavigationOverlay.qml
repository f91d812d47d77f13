import QtQuick
import Tavix.Kit
import Tavix.Guilds
import Tavix.Shell
import Tavix.Dialogs

// The column over the centre of a narrow window, made only while open. It holds the keys while it shows:
// Tab goes round its own rows, and Escape closes it and gives the keys back to what opened it.
FocusScope {
    id: overlay
    required property Shell shell
    // What held the keys when the overlay opened: the panel button, most often.
    property Item opener: null
    objectName: "navigation"
    Keys.onEscapePressed: {
        const back = overlay.opener
        overlay.shell.closeNavigation()
        // A key closed it: the keys go back with their ring.
        if (back !== null && back.visible) back.forceActiveFocus(Qt.TabFocusReason)
    }
    // Made after the Shell asked for the focus here, so it takes it once built.
    Component.onCompleted: {
        opener = Window.activeFocusItem
        forceActiveFocus()
    }

    FocusTrap { scope: overlay }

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
