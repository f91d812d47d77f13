import QtQuick
import QtQuick.Controls.Basic as Basic

// A card of the source picker: a click picks its source, while Enter or Space on the focused card streams
// it (`chosen`), as the key cap of "Continue with" says. Tab reaches it; a click leaves the keys where they are.
Basic.AbstractButton {
    id: card

    signal chosen()

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    // Before the button's own Space, which would only click (pick) it.
    Keys.onPressed: function(event) {
        const press = event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (!press || (event.modifiers & ~Qt.KeypadModifier) !== Qt.NoModifier) return
        event.accepted = true
        if (!event.isAutoRepeat) card.chosen()
    }
}
