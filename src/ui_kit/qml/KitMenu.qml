import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A drop-down menu whose entries are KitMenuItems (checkable entries show a mark). It is as wide as its
// widest entry, so no entry is cut, and it gives the keyboard focus back to where it was when it closes.
Basic.Menu {
    id: control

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

    // Lent the window's keys while open: the popup takes them itself, and hands them to the window's content
    // as it closes; from there they go back at once where they were (a row's toolbar that opened it hides
    // once nothing in the row holds them).
    KeyHolder { id: keys; scope: control.parent; takes: false }
    onAboutToShow: keys.active = true
    onClosed: {
        // Only where the popup dropped them (or gave them back as a popup's, which rings nothing): an entry
        // may have sent them somewhere on purpose.
        const now = parent ? parent.Window.activeFocusItem : null
        if (!now || now === parent.Window.contentItem || now === keys.holder()) keys.giveBackNow()
        else keys.letGo()
    }

    background: KitSurface {
        implicitWidth: Kit.rem(12)
        cornerRadius: Kit.radius
    }
}
