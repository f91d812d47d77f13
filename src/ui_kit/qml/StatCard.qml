import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// A bordered card with one figure; it in a layout it fills the rest of its row from a basis of 0, at least 10 rem wide. The caller
// gives the element id as `objectName`.
Rectangle {
    id: card

    property string label: ""
    property string value: ""
    property string hint: ""

    Layout.fillWidth: true
    Layout.minimumWidth: Kit.rem(10)
    Layout.preferredWidth: 0
    implicitWidth: Math.max(Kit.rem(10), column.implicitWidth + 2 * Kit.rem(1))
    implicitHeight: column.implicitHeight + 2 * Kit.rem(1)
    radius: Kit.radiusLg
    color: Kit.colors["group_box.background"]
    border.width: 1
    border.color: Kit.colors["border"]

    Column {
        id: column
        x: Kit.rem(1)
        y: Kit.rem(1)
        width: card.width - 2 * Kit.rem(1)
        spacing: Kit.rem(0.25)

        Caption { objectName: "stat-card-label"; text: card.label; width: parent.width }
        Text {
            objectName: "stat-card-value"
            text: card.value
            textFormat: Text.PlainText
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(1.5)
            font.weight: 600
            color: Kit.colors["foreground"]
        }
        Caption {
            objectName: "stat-card-hint"
            visible: card.hint !== ""
            size: Kit.XSmall
            text: card.hint
            width: parent.width
        }
    }
}
