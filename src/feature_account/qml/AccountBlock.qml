import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The settings page's account block: where the login stands and the buttons that make sense there. Everything
// comes from `section`; a button asks it to run its operation. The buttons stand in the one order every state
// shows them in.
ColumnLayout {
    id: root

    required property var section

    spacing: Kit.rem(0.5)

    component AccountButton: KitButton {
        visible: root.section.buttons.indexOf(objectName) >= 0
        text: root.section.labels[objectName] ?? ""
        Layout.alignment: Qt.AlignVCenter
        onClicked: root.section.press(objectName)
    }

    StatusLine {
        objectName: "account-status"
        Layout.fillWidth: true
        text: root.section.statusText
    }
    RowLayout {
        visible: root.section.buttons.length > 0
        spacing: Kit.rem(0.5)
        AccountButton { objectName: "sign-in" }
        AccountButton { objectName: "reopen-sign-in" }
        AccountButton { objectName: "cancel-sign-in" }
        AccountButton { objectName: "reconnect" }
        AccountButton { objectName: "sign-out" }
    }
}
