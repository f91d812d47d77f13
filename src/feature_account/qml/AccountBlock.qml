import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The settings page's account block: where the login stands and the buttons that make sense there.
// Everything comes from `view`, an AccountSection; a button asks it to run its operation. The buttons
// stand in the one order every state shows them in.
ColumnLayout {
    id: root

    required property var view

    spacing: Kit.rem(0.5)

    component AccountButton: KitButton {
        visible: root.view.buttons.indexOf(objectName) >= 0
        text: root.view.labels[objectName] ?? ""
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.view.press(objectName)
    }

    StatusLine {
        objectName: "account-status"
        Layout.fillWidth: true
        text: root.view.statusText
    }
    RowLayout {
        visible: root.view.buttons.length > 0
        spacing: Kit.rem(0.5)
        AccountButton { objectName: "sign-in" }
        AccountButton { objectName: "reopen-sign-in" }
        AccountButton { objectName: "cancel-sign-in" }
        AccountButton { objectName: "reconnect" }
        AccountButton { objectName: "sign-out" }
    }
}
