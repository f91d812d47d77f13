import QtQuick
import Tavix.Kit

// One field of a form: an optional label, an optional description under it, then the content the
// caller places inside. Lays its children out in a column as wide as the field.
Column {
    id: field

    property string label: ""
    property string description: ""
    default property alias content: body.data

    spacing: Kit.rem(0.5)

    Text {
        objectName: field.objectName !== "" ? field.objectName + "-label" : ""
        visible: field.label !== ""
        width: field.width
        text: field.label
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.family: Kit.fontFamily
        font.pixelSize: Kit.textSize(Kit.Medium)
        font.weight: Font.DemiBold
        color: Kit.colors["foreground"]
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Caption {
        objectName: field.objectName !== "" ? field.objectName + "-description" : ""
        visible: field.description !== ""
        width: field.width
        text: field.description
    }
    Column {
        id: body
        width: field.width
        spacing: Kit.rem(0.5)
    }
}
