import QtQuick
import Tavix.Kit

// The title bar's update notice: a restart or download button, or the required-update line while in
// a room. Its size is its content's; empty while there is nothing to offer, and its controls are made
// only once offered.
Row {
    id: root

    required property var view

    component NoticeButton: KitButton {
        size: Kit.Small
        text: root.view.text
        onClicked: root.view.press(objectName)
    }

    Loader {
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: {
            switch (root.view.shown) {
            case "update-restart": return restartButton
            case "update-download": return downloadButton
            case "update-required": return requiredLine
            default: return null
            }
        }
    }

    Component {
        id: restartButton
        NoticeButton {
            objectName: "update-restart"
            style: KitButton.Primary
        }
    }
    Component {
        id: downloadButton
        NoticeButton { objectName: "update-download" }
    }
    Component {
        id: requiredLine
        StatusLine {
            objectName: "update-required"
            text: root.view.text
        }
    }
}
