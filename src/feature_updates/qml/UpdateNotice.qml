import QtQuick
import Tavix.Kit
import Tavix.Updates

// The title bar's update notice: a restart or download button, or the required-update line while in
// a room. Its size is its content's (the row places only what is shown): empty while there is nothing
// to offer.
Row {
    id: root

    required property UpdateNoticeViewModel view

    // An inline component sees no id of this file: the notice comes in as its own property.
    component NoticeButton: KitButton {
        id: button
        required property UpdateNoticeViewModel notice
        visible: button.notice.shown === objectName
        anchors.verticalCenter: parent.verticalCenter
        size: Kit.Small
        text: button.notice.text
        onClicked: button.notice.press(objectName)
    }

    NoticeButton {
        objectName: "update-restart"
        notice: root.view
        style: KitButton.Primary
    }
    NoticeButton { objectName: "update-download"; notice: root.view }
    StatusLine {
        objectName: "update-required"
        visible: root.view.shown === objectName
        anchors.verticalCenter: parent.verticalCenter
        text: root.view.text
    }
}
