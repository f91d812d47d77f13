import QtQuick
import QtQuick.Window
import Tavix.Kit
import Tavix.Shell

// The main window: it hosts the Shell's root once start-up hands the Shell over.
Window {
    id: window
    objectName: "main-window"
    property var shell: null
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
}
