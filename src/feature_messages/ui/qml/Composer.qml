import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import QtQuick.Controls.Basic as Basic

// A composer: the input, which grows from one to five lines and then scrolls, and the send button at its
// bottom. Enter and Ctrl+Enter submit, Shift+Enter starts a new line; Tab leaves the input. The text is
// the view's draft: every edit goes back as `edited`, and a draft the view changes (emptied after a
// send) comes back through `draft`.
Rectangle {
    id: composer

    property string inputId: "composer"
    property string sendId: "send"
    property string draft: ""
    property string placeholder: ""
    readonly property alias inputFocused: input.activeFocus
    readonly property int lineCount: input.lineCount

    signal edited(string text)
    signal submitted()

    function focusInput() { input.forceActiveFocus() }

    onDraftChanged: if (input.text !== draft) input.text = draft

    implicitHeight: Math.max(send.height, scroller.height) + Kit.rem(0.5) * 2
    radius: Tokens.radii.plate
    color: Tokens.colors.surface2
    border.width: 1
    border.color: Tokens.colors.border

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: Kit.rem(0.5)
        anchors.rightMargin: Kit.rem(0.5)
        anchors.bottomMargin: Kit.rem(0.5)
        anchors.leftMargin: Kit.rem(0.375)
        spacing: Kit.rem(0.5)

        Basic.ScrollView {
            id: scroller
            objectName: composer.inputId + "-box"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            Layout.alignment: Qt.AlignBottom
            // One to five lines tall; past five the input scrolls.
            readonly property real lineHeight: metrics.lineSpacing
            Layout.preferredHeight: height
            height: Math.min(Math.max(input.contentHeight, lineHeight), 5 * lineHeight)
                    + input.topPadding + input.bottomPadding
            clip: true

            FontMetrics {
                id: metrics
                font: input.font
            }

            KitTextArea {
                id: input
                objectName: composer.inputId
                placeholderText: composer.placeholder
                topPadding: Kit.rem(0.375)
                bottomPadding: Kit.rem(0.375)
                leftPadding: Kit.rem(0.375)
                rightPadding: Kit.rem(0.375)
                background: null
                Accessible.name: composer.placeholder
                Component.onCompleted: text = composer.draft
                onTextChanged: if (text !== composer.draft) composer.edited(text)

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
            Layout.alignment: Qt.AlignBottom
            Layout.preferredWidth: Kit.rem(2)
            Layout.preferredHeight: Kit.rem(2)
            style: KitButton.Quiet
            icon.source: "image://tavix/icons/send-horizontal.svg"
            tooltip: I18n.t("messages.send", I18n.revision)
            background: Rectangle {
                radius: Tokens.radii.sm
                color: send.hovered ? Kit.colors["secondary.hover.background"] : "transparent"
            }
            onClicked: composer.submitted()
        }
    }
}
