import QtQuick
import Tavix.Kit
import Tavix.Updates

// The title bar's update notice: a restart or download button, or the required-update line while in
// a room. Its size is its content's; empty while there is nothing to offer, and its controls are made
// only once offered.
Row {
    id: root

    required property UpdateNoticeViewModel view

    // An inline component sees no id of this file: the notice comes in as its own property.
    component NoticeButton: KitButton {
        id: button
        required property UpdateNoticeViewModel notice
        size: Kit.Small
        text: button.notice.text
        onClicked: button.notice.press(objectName)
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
            notice: root.view
            style: KitButton.Primary
        }
    }
    Component {
        id: downloadButton
        NoticeButton { objectName: "update-download"; notice: root.view }
    }
    Component {
        id: requiredLine
        StatusLine {
            objectName: "update-required"
            text: root.view.text
        }
    }
}
