import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// A bar above the channel composer: an icon, a one-line text cut with an ellipsis, then the caller's
// trailing elements. `accent` draws it in the brand colours.
Rectangle {
    id: bar

    property string icon: ""
    property string text: ""
    property bool accent: false
    default property alias trailing: trailingRow.data
    readonly property color ink: accent ? Tokens.colors.brandBright : Tokens.colors.textSecondary

    implicitHeight: Math.max(label.implicitHeight, trailingRow.implicitHeight) + 2 * Kit.rem(0.375)
    radius: Tokens.radii.sm
    color: accent ? Tokens.colors.brandSoft : Tokens.colors.surface1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Kit.rem(0.625)
        anchors.rightMargin: Kit.rem(0.625)
        spacing: Kit.rem(0.5)
        KitIcon {
            path: bar.icon
            size: Kit.rem(0.875)
            color: bar.ink
        }
        Text {
            id: label
            objectName: bar.objectName + "-text"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: bar.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.8125)
            color: bar.ink
        }
        Row {
            id: trailingRow
            spacing: Kit.rem(0.5)
        }
    }
}
