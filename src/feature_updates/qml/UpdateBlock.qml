import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Mascot
import Tavix.Updates

// The required-update screen in place of the window's content: the sleeping mascot, why the program
// cannot be used, how the update goes, and a retry and a download by hand when they help. Everything
// comes from `view`, an UpdateBlock.
Item {
    id: root
    objectName: "update-block"

    required property UpdateBlockViewModel view

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(Kit.rem(26), root.width - 2 * Kit.rem(1.5))
        spacing: Kit.rem(1)

        Mascot {
            objectName: "update-block-mascot"
            elementId: "update-block-mascot"
            Layout.alignment: Qt.AlignHCenter
            size: 6
            state: MascotState.Asleep
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: Kit.rem(0.25)
            Text {
                objectName: "update-block-title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.view.title
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(1.125)
                font.weight: Font.DemiBold
                color: Tokens.colors.textPrimary
            }
            Text {
                objectName: "update-block-body"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.view.body
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                color: Tokens.colors.textSecondary
            }
        }
        StatusLine {
            objectName: "update-block-status"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            text: root.view.statusText
        }
        KitProgressBar {
            objectName: "update-block-progress"
            visible: root.view.progressShown
            Layout.fillWidth: true
            from: 0
            to: 100
            value: root.view.progress
        }
        RowLayout {
            visible: root.view.retryShown || root.view.downloadShown
            Layout.alignment: Qt.AlignHCenter
            spacing: Kit.rem(0.5)
            KitButton {
                objectName: "update-block-retry"
                visible: root.view.retryShown
                style: KitButton.Primary
                text: root.view.retryLabel
                onClicked: root.view.press(objectName)
            }
            KitButton {
                objectName: "update-block-download"
                visible: root.view.downloadShown
                icon.source: "image://tavix/icons/external-link.svg"
                text: root.view.downloadLabel
                onClicked: root.view.press(objectName)
            }
        }
    }
}
