import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The settings page's updates block: where the update stands and the one button that fits. Everything
// comes from `view`, an UpdatesSection; a button asks it to act.
ColumnLayout {
    id: root

    required property var view

    spacing: Kit.rem(0.5)

    component UpdateButton: KitButton {
        visible: root.view.button === objectName
        text: visible ? root.view.buttonLabel : ""
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.view.press(objectName)
    }

    StatusLine {
        objectName: "update-status"
        visible: text !== ""
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        text: root.view.statusText
    }
    RowLayout {
        visible: root.view.button !== ""
        spacing: Kit.rem(0.5)
        UpdateButton {
            objectName: "check-updates"
            busy: visible && root.view.busy
            enabled: !busy
        }
        UpdateButton {
            objectName: "restart-update"
            style: KitButton.Primary
        }
        UpdateButton { objectName: "download-update" }
    }
}
