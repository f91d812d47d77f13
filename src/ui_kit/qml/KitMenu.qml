import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Templates as T

// A drop-down menu whose entries are KitMenuItems (checkable entries show a mark). It is as wide as its
// widest entry, so no entry is cut, and it gives the keyboard focus back to where it was when it closes.
Basic.Menu {
    id: control

    // Where the focus was when the menu opened; closing, the popup hands it to the window's content.
    property Item focusBefore: null
    // Whether it was ringed then (the keys brought it there): given back so, it is ringed again.
    property bool ringedBefore: false
    readonly property real widestEntry: {
        let widest = 0
        for (let i = 0; i < count; ++i) {
            const entry = itemAt(i)
            if (entry) widest = Math.max(widest, entry.implicitWidth)
        }
        return widest
    }

    padding: Kit.rem(0.25)
    contentWidth: widestEntry
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(Kit.Small)
    delegate: KitMenuItem {}

    onAboutToShow: {
        focusBefore = parent ? parent.Window.activeFocusItem : null
        ringedBefore = (focusBefore as T.Control)?.visualFocus ?? false
    }
    onClosed: {
        // Only where the popup dropped it (or gave it back as a popup's, which rings nothing): an entry may
        // have sent the focus somewhere on purpose.
        const now = parent ? parent.Window.activeFocusItem : null
        if (focusBefore && (!now || now === parent.Window.contentItem || now === focusBefore)) {
            focusBefore.forceActiveFocus(ringedBefore ? Qt.TabFocusReason : Qt.OtherFocusReason)
            const control = focusBefore as T.Control
            if (ringedBefore && control) control.focusReason = Qt.TabFocusReason
        }
        focusBefore = null
    }

    background: KitSurface {
        implicitWidth: Kit.rem(12)
        cornerRadius: Kit.radius
    }
}
