import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A floating panel; closes on outside clicks and Escape. It opens beside the item that opened it
// (openBeside), on the `side` and `gap` away from it that its user gives, never over it.
Basic.Popup {
    id: control

    property alias side: beside.side
    property alias gap: beside.gap
    function openBeside(button) { beside.open(button) }
    PopupBeside { id: beside; popup: control }

    padding: Kit.rem(0.75)
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)

    background: KitSurface {}
}
