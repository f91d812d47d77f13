import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n

// "Continue with": the source streamed last, to pick it again in one click or stream it again by Enter.
SourceButton {
    id: card

    required property string sourceId
    required property string primary
    required property string secondary
    required property bool selected
    required property int previewKind
    required property url previewUrl
    required property string previewKey
    required property int previewStyle
    required property string accessibleName
    property bool narrow: false
    // The width the sheet gives the card, known before the layout runs: the picture's size (and so the
    // card's height) follows it, not the width the layout sets, which would lay the sheet out again.
    property real givenWidth: width

    objectName: "transmit-continue"
    padding: Kit.rem(0.5)
    implicitHeight: Math.max(box.height, texts.implicitHeight) + 2 * padding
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
        FocusRings { visible: card.visualFocus; surface: Tokens.colors.surface2; selection: Tokens.colors.brand }
    }

    contentItem: RowLayout {
        spacing: Kit.rem(0.875)
        Rectangle {
            id: box
            Layout.preferredWidth: card.narrow ? Kit.rem(8) : (card.givenWidth - 2 * card.padding - Kit.rem(0.875)) / 2
            Layout.preferredHeight: card.narrow ? Kit.rem(4.5) : Layout.preferredWidth * 9 / 16
            height: Layout.preferredHeight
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
        ColumnLayout {
            id: texts
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Kit.rem(0.375)
            Text {
                Layout.fillWidth: true
                text: card.primary
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.9375)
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
                font.pixelSize: Kit.rem(0.75)
                color: Tokens.colors.textSecondary
            }
            RowLayout {
                Layout.topMargin: Kit.rem(0.25)
                spacing: Kit.rem(0.375)
                KitKeyCap { label: "Enter" }
                Text {
                    text: I18n.t("room.transmit.again", I18n.revision)
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.75)
                    color: Tokens.colors.textSecondary
                }
            }
        }
    }
}
