import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// One reaction under a message: its key and count; selected while the person reacted with it.
Basic.AbstractButton {
    id: chip

    required property var reaction  // {key, count, me, wordKey, label}

    objectName: "reaction-" + reaction.key
    checked: reaction.me
    hoverEnabled: true
    implicitHeight: Kit.rem(1.5)
    implicitWidth: content.implicitWidth + 2 * Kit.rem(0.5)
    Accessible.name: reaction.label
    Accessible.role: Accessible.Button

    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: Kit.rem(0.375)
            Text {
                objectName: "reaction-key"
                text: chip.reaction.key
                textFormat: Text.PlainText
                font.family: Kit.fontFor(chip.reaction.key)
                font.pixelSize: Kit.rem(0.75)
                font.weight: chip.reaction.wordKey ? 600 : 400
                color: chip.checked ? Tokens.colors.brandBright
                                    : chip.reaction.wordKey ? Tokens.colors.textPrimary : Tokens.colors.textSecondary
            }
            Text {
                objectName: "reaction-count"
                text: String(chip.reaction.count)
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.75)
                color: chip.checked ? Tokens.colors.brandBright : Tokens.colors.textSecondary
            }
        }
    }

    background: Rectangle {
        radius: height / 2
        color: chip.checked ? Tokens.colors.brandSoft : Tokens.colors.surface2
        border.width: 1
        border.color: chip.checked ? Tokens.colors.brand : chip.hovered ? Tokens.colors.borderStrong
                                                                        : Tokens.colors.border
        FocusRings { visible: chip.visualFocus }
    }
}
