import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T
import Tavix.Kit
import Tavix.I18n
import Tavix.CrashReports

// The crash prompt, drawn for the dialog stack with `view` (its CrashPrompt). The stack's own dimming
// lies below it: a press there or escape closes the prompt through the stack, and only the two footer
// buttons answer it.
Item {
    id: root
    property CrashPrompt view: null

    KitDialog {
        id: dialog
        objectName: "crash-prompt"
        visible: true
        modal: false
        dim: false
        focus: true
        closePolicy: Basic.Popup.CloseOnEscape
        width: Math.min(Kit.rem(34), T.Overlay.overlay ? T.Overlay.overlay.width - Kit.rem(2) : Kit.rem(34))
        title: I18n.tArgs("crash.title", { app: "Tavix" }, I18n.revision)
        onClosed: if (root.view) root.view.dismiss()

        // The answer buttons close the content rather than sit in the dialog's footer: Tab follows the order
        // of the popup's parts, and the footer is made before the content, so it would come first.
        contentItem: ColumnLayout {
            spacing: Kit.rem(0.75)

            Text {
                objectName: "crash-body"
                Layout.fillWidth: true
                text: root.view ? I18n.tCount("crash.body", root.view.count, {}, I18n.revision) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                color: Kit.colors["popover.foreground"]
            }

            KitButton {
                objectName: "crash-details-toggle"
                style: KitButton.Outline
                size: Kit.Small
                text: root.view && root.view.expanded ? I18n.t("crash.hide", I18n.revision)
                                                      : I18n.t("crash.show", I18n.revision)
                onClicked: if (root.view) root.view.toggleDetails()
            }

            Rectangle {
                objectName: "crash-details"
                visible: root.view !== null && root.view.expanded
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(Kit.rem(14), details.contentHeight + 2 * Kit.rem(0.5))
                radius: Kit.radius
                color: Kit.colors["muted.background"]

                // A Tab stop between the details button and the remember box: holding the keys, the arrows,
                // Page Up/Down, Home and End scroll a long report.
                FocusRings {
                    visible: scroller.activeFocus
                    surface: Kit.colors["popover.background"]
                }
                KitScrollPage {
                    id: scroller
                    objectName: "crash-details-scroller"
                    anchors.fill: parent
                    anchors.margins: Kit.rem(0.5)
                    contentHeight: details.contentHeight
                    activeFocusOnTab: true
                    // The box rings it, whatever key scrolled it: one ring.
                    ringsItself: false

                    TextEdit {
                        id: details
                        objectName: "crash-details-text"
                        width: scroller.width
                        readOnly: true
                        selectByMouse: true
                        textFormat: TextEdit.PlainText
                        wrapMode: TextEdit.WrapAnywhere
                        text: root.view ? root.view.details : ""
                        font.family: Kit.monoFontFamily
                        font.pixelSize: Kit.rem(0.75)
                        color: Kit.colors["foreground"]
                        selectionColor: Kit.colors["selection.background"]
                    }
                }
            }

            KitCheckBox {
                objectName: "crash-remember"
                text: I18n.t("crash.remember", I18n.revision)
                checked: root.view !== null && root.view.remember
                onToggled: if (root.view) root.view.setRemember(checked)
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Kit.rem(0.5)
                spacing: Kit.rem(0.5)
                Item { Layout.fillWidth: true }
                KitButton {
                    objectName: "crash-discard"
                    text: I18n.t("crash.discard", I18n.revision)
                    onClicked: if (root.view) root.view.discard()
                }
                KitButton {
                    objectName: "crash-send"
                    style: KitButton.Primary
                    text: I18n.t("crash.send", I18n.revision)
                    onClicked: if (root.view) root.view.send()
                }
            }
        }
    }
}
