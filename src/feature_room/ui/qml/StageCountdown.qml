import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Mascot
import Tavix.ExampleScreen
import Tavix.Room
import Tavix.Dialogs

// The stream's countdown, drawn from the StageView `view` while it counts: the preview of what will be
// seen, the number with the mascot counting along, and the buttons to go live at once or cancel. It takes
// every press and, like a dialog, the keys, on its cancel button: Tab goes round its two buttons and Escape
// cancels. The window draws it over its centre whatever page shows there, so a count started from a
// channel is seen too.
Rectangle {
    id: overlay

    required property StageView view

    objectName: "countdown"
    visible: view.counting
    color: Qt.rgba(Tokens.colors.stage.r, Tokens.colors.stage.g, Tokens.colors.stage.b, 0.98)
    Accessible.role: Accessible.Grouping
    Accessible.name: I18n.t("room.transmit.countdown.title", I18n.revision)
    // Nothing under the overlay takes the pointer.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; enabled: parent.visible }

    Keys.onEscapePressed: overlay.view.cancel_countdown()
    // Lent the window's keys while it shows; once it ends they go back to what held them (the stream
    // button that started it), or, gone live, on to what the window's landing gives them (the stop button).
    // Borrowed first, then handed to "cancel", ringed when a key started the count: Enter pressed again by
    // habit must not go live early.
    function holdKeys() {
        keys.active = visible
        if (visible) takeKeys(presses.focusReason())
    }
    // Where the keys go while it counts: the window gives them here whatever page shows beneath it.
    function takeKeys(reason) { cancel.forceActiveFocus(reason) }
    onVisibleChanged: holdKeys()
    Component.onCompleted: holdKeys()
    // The trap brings a key pressed elsewhere back to the overlay itself, which draws no ring and answers no
    // Enter: on to "cancel", ringed, as a key moved them, before that key arrives.
    onActiveFocusChanged: if (activeFocus) takeKeys(Qt.TabFocusReason)
    KeyHolder {
        id: keys
        scope: overlay
        takes: false
    }
    KeyPresses { id: presses }
    FocusTrap {
        scope: overlay
        active: overlay.visible
    }

    RowLayout {
        anchors.centerIn: parent
        width: Math.min(implicitWidth, parent.width - 2 * Kit.rem(1.5))
        spacing: Kit.rem(2.5)

        ColumnLayout {
            Layout.preferredWidth: Kit.rem(32.5)
            Layout.minimumWidth: Kit.rem(12)
            Layout.fillWidth: true
            spacing: Kit.rem(0.625)

            Rectangle {
                objectName: "countdown-preview"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                radius: Tokens.radii.md
                color: Tokens.colors.stageSurface
                border.width: 2
                border.color: Tokens.colors.stageBorder
                clip: true
                Rectangle {
                    z: -1
                    anchors.fill: parent
                    anchors.margins: -8
                    radius: parent.radius + 8
                    color: "transparent"
                    border.width: 6
                    border.color: Tokens.colors.stageMarkGlow
                    opacity: 0.5
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: String(overlay.view.countdownImage) !== ""
                    source: overlay.view.countdownImage
                    fillMode: Image.PreserveAspectCrop
                }
                ExampleScreen {
                    anchors.fill: parent
                    anchors.margins: 2
                    visible: String(overlay.view.countdownImage) === "" && overlay.view.countdownKey !== ""
                    seedText: overlay.view.countdownKey
                    kind: overlay.view.countdownStyle
                    radius: Tokens.radii.md
                }
            }
            Column {
                Layout.fillWidth: true
                Text {
                    width: parent.width
                    text: I18n.t("room.transmit.countdown.seen", I18n.revision)
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    font.weight: 600
                    color: Tokens.colors.stageText
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "countdown-hint"
                    width: parent.width
                    text: overlay.view.countdownHint
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    color: Tokens.colors.stageTextSecondary
                    wrapMode: Text.Wrap
                }
            }
        }

        ColumnLayout {
            // As wide as its two buttons side by side, which the longer label of "go live now" can make
            // wider than the number above them.
            readonly property real side: Math.max(Kit.rem(13.75), answers.implicitWidth)
            Layout.preferredWidth: side
            Layout.minimumWidth: side
            Layout.maximumWidth: side
            spacing: Kit.rem(0.25)

            Text {
                objectName: "countdown-number"
                Layout.alignment: Qt.AlignHCenter
                text: String(overlay.view.countdownNumber)
                textFormat: Text.PlainText
                font.family: Tokens.fonts.display
                font.pixelSize: Kit.rem(9)
                font.weight: 800
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 0.9
                color: Tokens.colors.stageMark
                Accessible.role: Accessible.StatusBar
                Accessible.name: text
            }
            Mascot {
                objectName: "countdown-mascot"
                Layout.alignment: Qt.AlignHCenter
                size: 7
                mascotState: MascotState.Countdown
                countdown: overlay.view.countdownNumber
            }
            Row {
                id: answers
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: Kit.rem(0.75)
                spacing: Kit.rem(0.5)
                StageButton {
                    objectName: "countdown-now"
                    height: Kit.rem(2.5)
                    sidePadding: Kit.rem(1)
                    radius: Tokens.radii.md
                    textSize: Kit.rem(0.875)
                    weight: 600
                    label: I18n.t("room.transmit.countdown.now", I18n.revision)
                    fill: Tokens.colors.stageMark
                    hoverFill: Tokens.colors.brandBright
                    ink: Tokens.colors.stageMarkPupil
                    onClicked: overlay.view.go_live_now()
                }
                StageButton {
                    id: cancel
                    objectName: "countdown-cancel"
                    height: Kit.rem(2.5)
                    sidePadding: Kit.rem(1)
                    radius: Tokens.radii.md
                    textSize: Kit.rem(0.875)
                    weight: 600
                    label: I18n.t("room.transmit.countdown.cancel", I18n.revision)
                    fill: Tokens.colors.stageControl
                    hoverFill: Tokens.colors.stageControlActive
                    onClicked: overlay.view.cancel_countdown()
                }
            }
        }
    }
}
