import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Controls.impl as Impl

// The kit's button: four sizes (Kit.XSmall … Kit.Large) and five styles; icon-only when it has no text.
// While `busy` it shows a spinner before its text and takes no clicks or key presses.
Basic.Button {
    id: control

    enum Style { Default, Primary, Quiet, Danger, Outline }

    property int style: KitButton.Default
    property int size: Kit.Medium
    property bool selected: false
    property string tooltip: ""
    property bool busy: false

    readonly property bool iconOnly: text === "" && icon.source != ""
    readonly property color foreground: {
        switch (style) {
        case KitButton.Primary: return Kit.colors["primary.foreground"]
        case KitButton.Danger: return control.hovered ? Kit.colors["danger.foreground"] : Kit.colors["button.danger.foreground"]
        case KitButton.Quiet:
        case KitButton.Outline: return Kit.colors["foreground"]
        default: return Kit.colors["button.foreground"]
        }
    }
    readonly property color fill: {
        const active = control.down || control.selected
        switch (style) {
        case KitButton.Primary:
            return control.hovered || active ? Kit.colors["primary.hover.background"] : Kit.colors["primary.background"]
        case KitButton.Danger:
            return control.hovered || active ? Kit.colors["danger.background"] : Kit.colors["button.danger.background"]
        case KitButton.Quiet:
        case KitButton.Outline:
            if (active) return Kit.colors["secondary.active.background"]
            return control.hovered ? Kit.colors["secondary.hover.background"] : "transparent"
        default:
            if (active) return Kit.colors["button.active.background"]
            return control.hovered ? Kit.colors["button.hover.background"] : Kit.colors["button.background"]
        }
    }

    implicitHeight: Kit.controlHeight(size)
    // Whole pixels: a layout gives the button a whole width, and one just under the text's fractional width
    // would cut its last letters.
    implicitWidth: iconOnly ? implicitHeight
                            : Math.ceil(Math.max(implicitHeight, implicitContentWidth + leftPadding + rightPadding))
    padding: 0
    leftPadding: iconOnly ? 0 : Kit.paddingX(size)
    rightPadding: leftPadding
    spacing: Kit.rem(0.375)
    hoverEnabled: true
    opacity: enabled ? 1 : 0.5
    font.family: Kit.fontFamily
    font.pixelSize: Kit.textSize(size)
    font.weight: Font.Medium
    icon.width: Kit.iconSize(size)
    icon.height: Kit.iconSize(size)
    icon.color: foreground
    Accessible.name: text !== "" ? text : tooltip

    Keys.enabled: busy
    Keys.onPressed: function(event) {
        event.accepted = event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return
    }
    Keys.onReleased: function(event) {
        event.accepted = event.key === Qt.Key_Space || event.key === Qt.Key_Enter || event.key === Qt.Key_Return
    }

    component Spinner: Item {
        id: spinning
        property color ink

        objectName: "kit-button-spinner"

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "transparent"
            border.width: Math.max(1.5, width / 8)
            border.color: spinning.ink
            opacity: 0.3
        }
        Rectangle {
            width: Math.max(1.5, parent.width / 8) * 1.5
            height: width
            radius: width / 2
            x: (parent.width - width) / 2
            color: spinning.ink
        }
        RotationAnimation on rotation {
            running: spinning.visible
            from: 0
            to: 360
            duration: 900
            loops: Animation.Infinite
        }
    }

    // The icon (or the spinner) and the text, centred in a button wider than them; in a narrower one the
    // text is cut with an ellipsis.
    contentItem: Item {
        id: content

        readonly property real lead: control.busy || control.icon.source != "" ? control.icon.width : 0
        readonly property real gap: lead > 0 && control.text !== "" ? control.spacing : 0

        implicitWidth: lead + gap + (control.text !== "" ? label.implicitWidth : 0)
        implicitHeight: Math.max(control.icon.height, label.implicitHeight)

        Row {
            x: Math.max(0, (content.width - width) / 2)
            anchors.verticalCenter: parent.verticalCenter
            spacing: content.gap
            // Made while busy only: most buttons never are. A loaded component sees no id of this file (a
            // bound one no Loader of Qt 6.4 makes): the colour goes in, and the loaded spinner takes its size.
            Loader {
                id: spinner
                anchors.verticalCenter: parent.verticalCenter
                width: control.icon.width
                height: control.icon.height
                active: control.busy
                visible: active
                sourceComponent: Spinner {}
                Binding {
                    target: spinner.item
                    property: "ink"
                    value: control.foreground
                    when: spinner.item !== null
                }
            }
            Impl.IconImage {
                objectName: "kit-button-icon"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.icon.source != "" && !control.busy
                source: control.icon.source
                sourceSize.width: control.icon.width
                sourceSize.height: control.icon.height
                color: control.icon.color
            }
            Text {
                id: label
                objectName: "kit-button-text"
                anchors.verticalCenter: parent.verticalCenter
                visible: control.text !== ""
                width: Math.max(0, Math.min(implicitWidth, content.width - content.lead - content.gap))
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.foreground
                elide: Text.ElideRight
            }
        }
    }

    background: Rectangle {
        radius: Kit.radius
        color: control.fill
        border.width: control.style === KitButton.Outline ? 1 : 0
        border.color: Kit.colors["input.border"]

        FocusRings { visible: control.visualFocus }
    }

    // Presses land here while busy, so the button neither looks pressed nor clicks.
    MouseArea {
        anchors.fill: parent
        enabled: control.busy
        acceptedButtons: Qt.AllButtons
        hoverEnabled: false
    }

    HoverToolTip {
        objectName: "kit-button-tooltip"
        shown: control.hovered && control.tooltip !== ""
        pressed: control.pressed
        text: control.tooltip
    }
}
