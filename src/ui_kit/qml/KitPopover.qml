import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A floating panel anchored to its parent; closes on outside clicks and Escape.
Basic.Popup {
    id: control

    padding: Kit.rem(0.75)
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Medium)

    background: KitSurface {}
}
