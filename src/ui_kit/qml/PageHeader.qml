import QtQuick
import Tavix.Kit

// The title block at the top of a page; the caption line only when one is given.
Column {
    property string title: ""
    property string caption: ""

    spacing: Kit.rem(0.25)

    Text {
        objectName: "page-header-title"
        text: parent.title
        textFormat: Text.PlainText
        font.family: Kit.fontFamily
        font.pixelSize: Kit.rem(1.25)
        font.weight: 600
        color: Kit.colors["foreground"]
    }
    Caption {
        objectName: "page-header-caption"
        visible: parent.caption !== ""
        width: parent.width > 0 ? parent.width : implicitWidth
        text: parent.caption
    }
}
