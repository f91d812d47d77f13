import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts

// One notification: an optional title, a message and a close button, marked by its kind's colour.
Basic.Control {
    id: control

    enum Kind { Info, Success, Warning, Error }

    property int kind: KitToast.Info
    property string title: ""
    property string message: ""
    // The close button's name for assistive technology, translated by the caller.
    property string closeLabel: ""
    signal closeRequested()

    readonly property color kindColor: {
        switch (kind) {
        case KitToast.Success: return Kit.colors["success.background"]
        case KitToast.Warning: return Kit.colors["warning.background"]
        case KitToast.Error: return Kit.colors["danger.background"]
        default: return Kit.colors["info.background"]
        }
    }

    implicitWidth: Kit.rem(22)
    padding: Kit.rem(0.75)
    leftPadding: Kit.rem(1)
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title !== "" ? title + ": " + message : message

    contentItem: RowLayout {
        spacing: Kit.rem(0.5)

        Column {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Kit.rem(0.125)
            Text {
                objectName: "toast-title"
                width: parent.width
                visible: control.title !== ""
                text: control.title
                textFormat: Text.PlainText
                font.family: control.font.family
                font.pixelSize: control.font.pixelSize
                font.weight: Font.DemiBold
                color: Kit.colors["popover.foreground"]
                elide: Text.ElideRight
            }
            Text {
                objectName: "toast-message"
                width: parent.width
                text: control.message
                textFormat: Text.PlainText
                font: control.font
                color: control.title !== "" ? Kit.colors["muted.foreground"] : Kit.colors["popover.foreground"]
                wrapMode: Text.Wrap
            }
        }

        KitButton {
            objectName: "toast-close"
            Layout.alignment: Qt.AlignTop
            style: KitButton.Quiet
            size: Kit.XSmall
            text: "×"
            Accessible.name: control.closeLabel
            onClicked: control.closeRequested()
        }
    }

    background: KitSurface {
        Rectangle {
            width: Kit.rem(0.25)
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            anchors.margins: Kit.rem(0.375)
            radius: width / 2
            color: control.kindColor
        }
    }
}
