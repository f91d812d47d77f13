import QtQuick
import Tavix.Kit

// An icon of the asset source ("icons/bell.svg"), drawn in one colour at a square size.
Image {
    id: icon

    property string path: ""
    property color color: Kit.colors["foreground"]
    property real size: Kit.rem(1)

    width: size
    height: size
    sourceSize.width: size
    sourceSize.height: size
    fillMode: Image.PreserveAspectFit
    source: path === "" ? "" : "image://tavix/" + path + "?color=" + String(color).substring(1)
}
