import QtQuick
import Tavix.Kit

// The mark of a list's current entry (the palette's row, a menu's entry under the keys or the pointer): a
// bar along the entry's left edge in the muted text colour. The entry's fill alone barely parts from the
// list's; the bar stands out from it by 3:1 at least in both themes.
Rectangle {
    anchors.left: parent.left
    anchors.leftMargin: Kit.rem(0.125)
    anchors.verticalCenter: parent.verticalCenter
    width: Kit.rem(0.1875)
    height: Math.max(width, parent.height - Kit.rem(0.75))
    radius: width / 2
    color: Tokens.colors.textMuted
}
