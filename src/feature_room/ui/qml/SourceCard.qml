import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// One display or window of the picker. A click picks it (the sheet asks Transmit); the digit on its
// key-cap picks it from the keyboard, and Enter or Space on it streams it. Narrow: the preview beside the
// text, else above it.
SourceButton {
    id: card

    required property string sourceId
    required property string primary
    required property string secondary
    required property bool selected
    required property string badge
    required property string app
    required property int previewKind
    required property url previewUrl
    required property string previewKey
    required property int previewStyle
    required property string accessibleName
    property bool narrow: false
    // The width the sheet gives the card, known before the layout runs: the picture's height (and so the
    // card's) follows it, not the width the layout sets, which would lay the sheet out again as a search
    // makes the cards anew.
    property real givenWidth: width
    readonly property real gap: Kit.rem(0.375)

    objectName: "transmit-source-" + sourceId
    padding: gap
    implicitWidth: narrow ? Kit.rem(20) : Kit.rem(10)
    implicitHeight: (narrow ? Kit.rem(4.5) : box.height + gap + info.implicitHeight) + 2 * padding
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.checked: selected

    background: Rectangle {
        radius: Tokens.radii.md
        color: card.selected || card.hovered ? Tokens.colors.surface4 : Tokens.colors.surface3
        Rectangle {
            anchors.fill: parent
            visible: card.selected
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Tokens.colors.brand
        }
        // Told apart from the selection's brand frame: both would be yellow (dark) or dark (light).
        FocusRings { visible: card.visualFocus; surface: Tokens.colors.surface2; selection: Tokens.colors.brand }
    }

    contentItem: Item {
        Rectangle {
            id: box
            objectName: "transmit-preview-" + card.sourceId
            width: card.narrow ? Kit.rem(8) : parent.width
            height: card.narrow ? Kit.rem(4.5) : (card.givenWidth - 2 * card.padding) * 9 / 16
            radius: Tokens.radii.sm
            color: Tokens.colors.stage
            clip: true
            SourcePreview {
                anchors.fill: parent
                kind: card.previewKind
                url: card.previewUrl
                key: card.previewKey
                style: card.previewStyle
                radius: Tokens.radii.sm
            }
        }
        RowLayout {
            id: info
            x: card.narrow ? box.width + card.gap : 0
            y: card.narrow ? (parent.height - height) / 2 : box.height + card.gap
            width: parent.width - x
            spacing: Kit.rem(0.5)

            Item {
                Layout.leftMargin: Kit.rem(0.125)
                implicitWidth: card.app !== "" ? initials.implicitWidth : Kit.rem(1.125)
                implicitHeight: card.app !== "" ? initials.implicitHeight : Kit.rem(1.125)
                Initials { id: initials; visible: card.app !== ""; name: card.app; size: 1.375 }
                KitIcon {
                    visible: card.app === ""
                    path: "icons/monitor.svg"
                    size: Kit.rem(1.125)
                    color: Tokens.colors.textSecondary
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.rightMargin: Kit.rem(0.125)
                spacing: 0
                Text {
                    objectName: "transmit-primary-" + card.sourceId
                    Layout.fillWidth: true
                    text: card.primary
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.75)
                    font.weight: 600
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.3
                    color: Tokens.colors.textPrimary
                }
                Text {
                    Layout.fillWidth: true
                    text: card.secondary
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.6875)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.3
                    color: Tokens.colors.textSecondary
                }
            }
        }
    }

    KitKeyCap {
        objectName: "transmit-badge-" + card.sourceId
        visible: card.badge !== ""
        x: Kit.rem(0.75)
        y: Kit.rem(0.75)
        label: card.badge
    }
}
