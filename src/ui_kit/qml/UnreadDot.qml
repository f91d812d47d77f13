import QtQuick
import Tavix.Kit

// The dot that marks unread content.
Rectangle {
    implicitWidth: Kit.rem(0.5)
    implicitHeight: Kit.rem(0.5)
    radius: Kit.rem(0.1875)
    color: Tokens.colors.brand
}
