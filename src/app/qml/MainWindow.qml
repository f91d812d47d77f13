import QtQuick
import QtQuick.Window
import QtQml
import Tavix.Kit
import Tavix.Shell
import Tavix.Dialogs

// The main window: it hosts the Shell's root, the window's dialogs and the key bindings of
// the actions, each dispatched from the item that holds the keyboard focus.
Window {
    id: window
    objectName: "main-window"
    property var shell: null
    property var actions: null
    property var dialogs: null
    width: 1280
    height: 800
    visible: false
    title: "Tavix"
    color: Tokens.colors.background

    Loader {
        anchors.fill: parent
        active: window.shell !== null
        sourceComponent: ShellRoot { shell: window.shell }
    }

    DialogHost {
        stack: window.dialogs
        scrim: Tokens.colors.scrim
    }

    Instantiator {
        model: window.actions ? window.actions.bindings : []
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.sequence
            context: Qt.WindowShortcut
            enabled: modelData.context === "" || window.actions.inContext(modelData.context, window.activeFocusItem)
            onActivated: window.actions.dispatch(modelData.action, window.activeFocusItem)
        }
    }
}
