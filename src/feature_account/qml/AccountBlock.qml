import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Account

// The settings page's account block: where the login stands and the buttons that make sense there.
// Everything comes from `view`, an AccountSection; a button asks it to run its operation. The buttons
// stand in the one order every state shows them in.
ColumnLayout {
    id: root

    required property AccountSection view

    spacing: Kit.rem(0.5)

    // An inline component sees no id of this file: the section comes in as its own property.
    component AccountButton: KitButton {
        id: button
        required property AccountSection section
        // `labels` holds an entry for each button shown, and only for those.
        visible: button.section.labels[objectName] !== undefined
        text: button.section.labels[objectName] ?? ""
        Layout.alignment: Qt.AlignVCenter
        onClicked: button.section.press(objectName)
    }

    StatusLine {
        objectName: "account-status"
        Layout.fillWidth: true
        text: root.view.statusText
    }
    RowLayout {
        visible: root.view.buttons.length > 0
        spacing: Kit.rem(0.5)
        AccountButton { section: root.view; objectName: "sign-in" }
        AccountButton { section: root.view; objectName: "reopen-sign-in" }
        AccountButton { section: root.view; objectName: "cancel-sign-in" }
        AccountButton { section: root.view; objectName: "reconnect" }
        AccountButton { section: root.view; objectName: "sign-out" }
    }
}
