import QtQuick
import Tavix.Kit

// The title bar's update notice: a restart or download button, or the required-update line while in
// a room. Its size is its content's; empty while there is nothing to offer.
Row {
    id: root

    required property var view

    component NoticeButton: KitButton {
        visible: root.view.shown === objectName
        size: Kit.Small
        text: visible ? root.view.text : ""
        anchors.verticalCenter: parent.verticalCenter
        onClicked: root.view.press(objectName)
    }

    NoticeButton {
        objectName: "update-restart"
        style: KitButton.Primary
    }
    NoticeButton { objectName: "update-download" }
    StatusLine {
        objectName: "update-required"
        visible: root.view.shown === objectName
        anchors.verticalCenter: parent.verticalCenter
        text: visible ? root.view.text : ""
    }
}
