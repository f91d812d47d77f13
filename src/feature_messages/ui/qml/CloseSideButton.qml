import QtQuick
import Tavix.Kit
import Tavix.Messages

// The close button of either side panel.
KitButton {
    id: button

    required property MessagesView view

    objectName: "close-side"
    size: Kit.Small
    style: KitButton.Quiet
    icon.source: "image://tavix/icons/x.svg"
    onClicked: button.view.closeSidePanel()
}
