import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The header bar of the centre page's panels: leading element, icon, title, subtitle, then the
// trailing elements (the default content), which always sit at the right end. The title and then the
// subtitle are cut to the room the others leave; those are never squeezed.
Rectangle {
    id: header

    property string icon: ""
    property string title: ""
    property string subtitle: ""
    property alias leading: leadingSlot.data
    // Whether the leading element shows: a hidden one would still hold its width and a gap.
    property bool leadingShown: true
    default property alias trailing: trailingRow.data

    implicitHeight: Kit.rem(3)
    implicitWidth: row.implicitWidth + 2 * Kit.rem(1)
    color: "transparent"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Kit.rem(1)
        anchors.rightMargin: Kit.rem(1)
        spacing: Kit.rem(0.625)

        Item {
            id: leadingSlot
            visible: header.leadingShown && children.length > 0
            Layout.minimumWidth: implicitWidth
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
        KitIcon {
            objectName: "center-header-icon"
            visible: header.icon !== ""
            Layout.minimumWidth: size
            path: header.icon
            size: Kit.rem(1)
            color: Tokens.colors.textMuted
        }
        // Without a subtitle the title's box reaches the trailing elements, so no empty subtitle and its
        // gap take room the title could use; with one, the title comes first and the subtitle takes what
        // is left.
        RowLabel {
            objectName: "center-header-title"
            Layout.maximumWidth: header.subtitle !== "" ? Math.ceil(implicitWidth) : Infinity
            text: header.title
            font.pixelSize: Kit.rem(0.9375)
            font.weight: 600
            color: Tokens.colors.textPrimary
        }
        Text {
            objectName: "center-header-subtitle"
            visible: header.subtitle !== ""
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.preferredWidth: 0
            text: header.subtitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            maximumLineCount: 1
            elide: Text.ElideRight
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.8125)
            color: Tokens.colors.textSecondary
        }
        Row {
            id: trailingRow
            objectName: "center-header-trailing"
            Layout.minimumWidth: implicitWidth
            spacing: Kit.rem(0.625)
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Tokens.colors.border
    }
}
