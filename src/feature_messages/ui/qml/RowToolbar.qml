import QtQuick
import Tavix.Kit
import Tavix.I18n

// The toolbar a sent row shows while hovered or holding the keys: react, reply and open the thread.
// Its buttons are stops of the row's own Tab walk, never of the window's chain; a click leaves the keys
// where they were (the composer being written in), so the toolbar hides with the hover; what they do is
// the row's.
Item {
    id: bar

    signal reactChosen(Item button)
    signal replyChosen()
    signal openThreadChosen()

    width: frame.width
    height: frame.height

    Rectangle {
        id: frame
        objectName: "toolbar"
        width: tools.implicitWidth + 2 * Kit.rem(0.125)
        height: tools.implicitHeight + 2 * Kit.rem(0.125)
        radius: Tokens.radii.sm
        color: Tokens.colors.surface2
        border.width: 1
        border.color: Tokens.colors.border
        Row {
            id: tools
            anchors.centerIn: parent
            spacing: Kit.rem(0.125)
            KitButton {
                id: reactButton
                objectName: "react"
                property bool rowStop: true
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                size: Kit.XSmall
                style: KitButton.Quiet
                icon.source: "image://tavix/icons/sticker.svg"
                tooltip: I18n.t("messages.react", I18n.revision)
                onClicked: bar.reactChosen(reactButton)
            }
            KitButton {
                objectName: "reply"
                property bool rowStop: true
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                size: Kit.XSmall
                style: KitButton.Quiet
                icon.source: "image://tavix/icons/reply.svg"
                tooltip: I18n.t("messages.reply", I18n.revision)
                onClicked: bar.replyChosen()
            }
            KitButton {
                objectName: "open-thread"
                property bool rowStop: true
                focusPolicy: Qt.NoFocus
                activeFocusOnTab: false
                size: Kit.XSmall
                style: KitButton.Quiet
                icon.source: "image://tavix/icons/message-square.svg"
                tooltip: I18n.t("messages.open_thread", I18n.revision)
                onClicked: bar.openThreadChosen()
            }
        }
    }
}
