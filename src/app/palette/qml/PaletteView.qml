// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Palette

// The "Go to" dialog: the search field over the rows of `view` (the palette). Up and down move
// the mark, Enter confirms the marked row, a click confirms a row; the view decides what they act on.
Rectangle {
    id: root
    property PaletteViewModel view: null

    objectName: "palette"
    width: Kit.rem(34)
    height: column.implicitHeight + 2 * Kit.rem(0.75)
    radius: Kit.rem(0.75)
    color: Tokens.colors.surface2
    border.width: 1
    border.color: Tokens.colors.borderStrong

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Kit.rem(0.75)
        spacing: Kit.rem(0.5)

        KitTextField {
            id: input
            objectName: "palette-input"
            Layout.fillWidth: true
            focus: true
            placeholderText: I18n.t("palette.placeholder", I18n.revision)
            Accessible.name: I18n.t("palette.title", I18n.revision)
            onTextChanged: if (root.view) root.view.set_query(text)
            Keys.onUpPressed: if (root.view) root.view.mark(root.view.current - 1)
            Keys.onDownPressed: if (root.view) root.view.mark(root.view.current + 1)
            // The kit marks every repeat of a held Enter.
            Keys.onReturnPressed: function(event) { if (root.view) root.view.press_enter(event.isAutoRepeat) }
            Keys.onEnterPressed: function(event) { if (root.view) root.view.press_enter(event.isAutoRepeat) }
        }

        ListView {
            id: list
            objectName: "palette-list"
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(21.25)
            visible: root.view !== null && !root.view.empty
            clip: true
            model: root.view ? root.view.rows : null
            // Scrolls the marked row into sight.
            currentIndex: root.view ? root.view.current : -1
            // The current row draws its own mark: a ListView of Qt 6.4 never makes the `highlight:` component
            // of a file with bound components.
            delegate: Item {
                id: row
                required property int index
                required property string label
                required property string kind
                required property string icon
                required property string head
                required property string tail
                objectName: "palette-row-" + index
                width: ListView.view.width
                height: Kit.rem(2.25)
                Accessible.role: Accessible.ListItem
                Accessible.name: label

                Rectangle {
                    objectName: "palette-current"
                    anchors.fill: parent
                    visible: root.view !== null && row.index === root.view.current
                    radius: Kit.rem(0.375)
                    color: Tokens.colors.surface3
                    CurrentMark {}
                }
                RowLayout {
                    id: line
                    readonly property real gap: Kit.rem(0.625)
                    // What a place's name and the rest of its label (the server) share of the row: the rest
                    // keeps a third at least, so the server stays in sight beside a long name, and the name
                    // has what is left, cut with an ellipsis.
                    readonly property real shared: width - icon.width - kindText.implicitWidth - 2 * gap
                    readonly property real tailWidth: Math.min(Math.ceil(tailText.implicitWidth),
                                                               Math.max(shared / 3,
                                                                        shared - Math.ceil(headText.implicitWidth)))
                    anchors.fill: parent
                    anchors.leftMargin: Kit.rem(0.625)
                    anchors.rightMargin: Kit.rem(0.625)
                    spacing: 0
                    KitIcon {
                        id: icon
                        Layout.rightMargin: line.gap
                        path: "icons/" + row.icon + ".svg"
                        size: Kit.rem(1)
                        color: Tokens.colors.textSecondary
                    }
                    RowLabel {
                        id: headText
                        objectName: "palette-name"
                        Layout.maximumWidth: Math.max(0, Math.min(Math.ceil(implicitWidth), line.shared - line.tailWidth))
                        text: row.head
                        font.pixelSize: Kit.rem(0.875)
                        color: Tokens.colors.textPrimary
                    }
                    RowLabel {
                        id: tailText
                        objectName: "palette-server"
                        Layout.maximumWidth: Math.max(0, line.tailWidth)
                        text: row.tail
                        font.pixelSize: Kit.rem(0.875)
                        color: Tokens.colors.textPrimary
                    }
                    Item { Layout.fillWidth: true }
                    Text {
                        id: kindText
                        objectName: "palette-kind"
                        Layout.leftMargin: line.gap
                        Layout.minimumWidth: implicitWidth
                        text: row.kind
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.6875)
                        color: Tokens.colors.textMuted
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.view.click(row.index)
                }
            }
        }

        Text {
            objectName: "palette-empty"
            visible: root.view !== null && root.view.empty
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(3)
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            text: I18n.t("palette.empty", I18n.revision)
            textFormat: Text.PlainText
            font.family: Kit.fontFamily
            font.pixelSize: Kit.rem(0.875)
            color: Tokens.colors.textSecondary
        }
    }
}
