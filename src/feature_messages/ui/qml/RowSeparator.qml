import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The divider above a row: a rule, the label, a second rule.
RowLayout {
    id: separator

    property string label: ""
    property color labelColor: Tokens.colors.textMuted
    property color ruleColor: Tokens.colors.border

    spacing: Kit.rem(0.75)

    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: separator.ruleColor
    }
    Text {
        objectName: "separator-label"
        text: separator.label
        textFormat: Text.PlainText
        font.family: Kit.fontFamily
        font.pixelSize: Kit.rem(0.6875)
        font.weight: 600
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize
        color: separator.labelColor
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: separator.ruleColor
    }
}
