import QtQuick
import QtQuick.Window

// Placeholder main window until the Shell's root takes over.
Window {
    objectName: "main-window"
    width: 1280
    height: 800
    visible: true
    title: "Tavix"
    color: "#141416"

    Text {
        anchors.centerIn: parent
        text: "Tavix"
        color: "#f2f2f3"
        font.pixelSize: 32
        textFormat: Text.PlainText
    }
}
