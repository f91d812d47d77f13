pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Window
import QtQml
import Tavix.Kit
import Tavix.Shell
import Tavix.Dialogs
import Tavix.App

// The main window: it hosts the Shell's root, the window's dialogs and the key bindings of
// the actions, each dispatched from the item that holds the keyboard focus.
Window {
    id: window
    objectName: "main-window"
    property Shell shell: null
    property Actions actions: null
    property DialogStack dialogs: null
    width: 1280
    height: 800
    visible: false
    title: "Tavix"
    color: Tokens.colors.background

    // The Shell's root from its file, since a Loader cannot make a component of this bound file; the
    // program reads that file early, with this one.
    Loader {
        anchors.fill: parent
        active: window.shell !== null
        onActiveChanged: if (active) setSource("qrc:/qt/qml/Tavix/Shell/qml/ShellRoot.qml", { shell: window.shell })
    }

    DialogHost {
        stack: window.dialogs
        scrim: Tokens.colors.scrim
    }

    Instantiator {
        model: window.actions ? window.actions.bindings : []
        // Matched for the whole application but only while this window is active: a window shortcut gives way
        // to any popup that closes on Escape (the crash prompt's dialog), and the bindings hold under those too.
        delegate: Shortcut {
            required property var modelData
            sequence: modelData.sequence
            context: Qt.ApplicationShortcut
            enabled: window.active
                     && (modelData.context === "" || window.actions.inContext(modelData.context, window.activeFocusItem))
            onActivated: window.actions.dispatch(modelData.action, window.activeFocusItem)
        }
    }
}
