pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages

// A message's reactions: a chip for each, then the button that offers more. `chips` is the row's model
// of them, changed in place: a chip whose count moves stays the same item and keeps the keys. The
// chips and the button are stops of the row's own Tab walk; what they do is the row's.
Flow {
    id: reactionsRow

    required property ListModel chips

    signal reactionToggled(string key)
    signal addReactionChosen(Item button)

    objectName: "reactions"
    topPadding: Kit.rem(0.25)
    spacing: Kit.rem(0.25)

    Repeater {
        model: reactionsRow.chips
        ReactionChip {
            id: chip
            required property string key
            required property real count  // a 32-bit count past the largest int
            required property bool me
            required property bool wordKey
            required property string label
            property bool rowStop: true
            focusPolicy: Qt.ClickFocus
            activeFocusOnTab: false
            reaction: ({ key: chip.key, count: chip.count, me: chip.me, wordKey: chip.wordKey,
                         label: chip.label })
            onClicked: reactionsRow.reactionToggled(chip.key)
        }
    }
    KitButton {
        id: addReaction
        objectName: "add-reaction"
        property bool rowStop: true
        focusPolicy: Qt.ClickFocus
        activeFocusOnTab: false
        width: Kit.rem(1.75)
        height: Kit.rem(1.5)
        size: Kit.XSmall
        style: KitButton.Quiet
        icon.source: "image://tavix/icons/plus.svg"
        icon.width: Kit.rem(0.8125)
        icon.height: Kit.rem(0.8125)
        icon.color: Tokens.colors.textMuted
        tooltip: I18n.t("messages.react", I18n.revision)
        background: Rectangle {
            radius: height / 2
            color: Tokens.colors.surface2
            border.width: 1
            border.color: Tokens.colors.border
            FocusRings { visible: addReaction.visualFocus }
        }
        onClicked: reactionsRow.addReactionChosen(addReaction)
    }
}
