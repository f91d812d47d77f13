import QtQuick
import Tavix.Kit
import Tavix.I18n
import QtQuick.Controls.Basic as Basic

// A composer: the input, which grows from one to five lines and then scrolls, and the send button at its
// bottom. Enter and Ctrl+Enter submit, Shift+Enter starts a new line; Tab leaves the input. The text is
// the view's draft: every edit goes back as `edited`, and a draft the view changes (emptied after a
// send) comes back through `draft`.
// Placed by hand rather than by a layout: the box's height is the input's, and a layout that sets a
// child's height would cut that binding.
Rectangle {
    id: composer

    property string inputId: "composer"
    property string sendId: "send"
    property string draft: ""
    property string placeholder: ""
    readonly property alias inputFocused: input.activeFocus
    readonly property int lineCount: input.lineCount
    // One line of the input, as its text lays lines out.
    readonly property real lineHeight: input.contentHeight / Math.max(1, input.lineCount)
    readonly property real padding: Kit.rem(0.5)

    objectName: inputId + "-frame"

    signal edited(string text)
    signal submitted()

    // `reason` a Tab's when the keys led here, which rings the box.
    function focusInput(reason) { input.forceActiveFocus(reason ?? Qt.OtherFocusReason) }
    // The keys come here after an action elsewhere (a thread opened, a reply started): ringed when a key
    // started it.
    function takeKeys() { focusInput(presses.focusReason()) }

    KeyPresses { id: presses }

    onDraftChanged: if (input.text !== draft) input.text = draft

    implicitHeight: Math.max(send.height, scroller.height) + 2 * padding
    radius: Tokens.radii.plate
    color: Tokens.colors.surface2
    border.width: 1
    border.color: Tokens.colors.border

    // Reached by Tab, the box draws the keyboard's ring: its input draws no frame of its own.
    FocusRings {
        objectName: composer.inputId + "-focus"
        visible: input.activeFocus
                 && (input.focusReason === Qt.TabFocusReason || input.focusReason === Qt.BacktabFocusReason)
    }

    // A press in the box beside the text (its padding, the space left of the button) gives the input
    // the keys too.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.IBeamCursor
        onPressed: input.forceActiveFocus(Qt.MouseFocusReason)
    }

    Flickable {
        id: scroller
        objectName: composer.inputId + "-box"
        x: Kit.rem(0.375)
        y: composer.height - composer.padding - height
        width: Math.max(0, send.x - Kit.rem(0.5) - x)
        // One to five lines tall; past five the input scrolls inside.
        height: Math.min(input.implicitHeight, 5 * composer.lineHeight + input.topPadding + input.bottomPadding)
        contentWidth: width
        contentHeight: input.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        Basic.ScrollBar.vertical: KitScrollBar {
            objectName: composer.inputId + "-scrollbar"
            policy: scroller.interactive ? Basic.ScrollBar.AsNeeded : Basic.ScrollBar.AlwaysOff
        }

        function keepInBounds() { contentY = Math.max(0, Math.min(contentY, contentHeight - height)) }
        // The caret's line stays in sight as the text grows past five lines or the caret moves.
        function showCaret() {
            const caret = input.cursorRectangle
            const top = caret.y - input.topPadding
            const bottom = caret.y + caret.height + input.bottomPadding
            if (top < contentY) contentY = Math.max(0, top)
            else if (bottom > contentY + height) contentY = bottom - height
        }
        onContentHeightChanged: { keepInBounds(); showCaret() }
        onHeightChanged: { keepInBounds(); showCaret() }

        KitTextArea {
            id: input
            objectName: composer.inputId
            width: scroller.width
            placeholderText: composer.placeholder
            topPadding: Kit.rem(0.375)
            bottomPadding: Kit.rem(0.375)
            leftPadding: Kit.rem(0.375)
            rightPadding: Kit.rem(0.375)
            background: null
            Accessible.name: composer.placeholder
            Component.onCompleted: text = composer.draft
            onTextChanged: if (text !== composer.draft) composer.edited(text)
            onCursorRectangleChanged: scroller.showCaret()

            Keys.onPressed: function(event) {
                if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter) return
                if (event.modifiers & Qt.ShiftModifier) return  // a new line
                event.accepted = true
                composer.submitted()
            }
            // Whatever the view's Tab handler left over moves the focus on, as in any form.
            Keys.onTabPressed: function(event) {
                event.accepted = true
                const next = input.nextItemInFocusChain(true)
                if (next) next.forceActiveFocus(Qt.TabFocusReason)
            }
            Keys.onBacktabPressed: function(event) {
                event.accepted = true
                const previous = input.nextItemInFocusChain(false)
                if (previous) previous.forceActiveFocus(Qt.BacktabFocusReason)
            }
        }
    }

    KitButton {
        id: send
        objectName: composer.sendId
        anchors.right: parent.right
        anchors.rightMargin: composer.padding
        anchors.bottom: parent.bottom
        anchors.bottomMargin: composer.padding
        width: Kit.rem(2)
        height: Kit.rem(2)
        style: KitButton.Quiet
        icon.source: "image://tavix/icons/send-horizontal.svg"
        tooltip: I18n.t("messages.send", I18n.revision)
        background: Rectangle {
            radius: Tokens.radii.sm
            color: send.down ? Kit.colors["secondary.active.background"]
                 : send.hovered ? Kit.colors["secondary.hover.background"] : "transparent"
            FocusRings { visible: send.visualFocus }
        }
        onClicked: composer.submitted()
    }
}
