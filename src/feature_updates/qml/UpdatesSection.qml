import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Updates

// The settings page's updates block: where the update stands and the one button that fits. Everything
// comes from `view`, an UpdatesSection; a button asks it to act.
ColumnLayout {
    id: root

    required property UpdatesSectionViewModel view

    spacing: Kit.rem(0.5)

    // An inline component sees no id of this file: the section comes in as its own property.
    component UpdateButton: KitButton {
        id: button
        required property UpdatesSectionViewModel section
        visible: button.section.button === objectName
        text: visible ? button.section.buttonLabel : ""
        Layout.alignment: Qt.AlignVCenter
        onClicked: button.section.press(objectName)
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
            section: root.view
            busy: visible && root.view.busy
            enabled: !busy
        }
        UpdateButton {
            objectName: "restart-update"
            section: root.view
            style: KitButton.Primary
        }
        UpdateButton { objectName: "download-update"; section: root.view }
    }
}
