import QtQuick
import Tavix.Kit

// The close button of either side panel.
KitButton {
    required property var view

    objectName: "close-side"
    size: Kit.Small
    style: KitButton.Quiet
    icon.source: "image://tavix/icons/x.svg"
    onClicked: view.closeSidePanel()
}
