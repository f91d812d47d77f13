import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic
import QtQuick.Controls.impl as Impl

// The kit's button: four sizes (Kit.XSmall … Kit.Large) and five styles; icon-only when it has no text.
Basic.Button {
    id: control

    enum Style { Default, Primary, Quiet, Danger, Outline }

    property int style: KitButton.Default
    property int size: Kit.Medium
    property bool selected: false
    property string tooltip: ""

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
    implicitWidth: iconOnly ? implicitHeight
                            : Math.max(implicitHeight, implicitContentWidth + leftPadding + rightPadding)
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

    contentItem: Row {
        spacing: control.spacing
        Impl.IconImage {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.icon.source != ""
            source: control.icon.source
            sourceSize.width: control.icon.width
            sourceSize.height: control.icon.height
            color: control.icon.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.text !== ""
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control.foreground
            elide: Text.ElideRight
        }
    }

    background: Rectangle {
        radius: Kit.radius
        color: control.fill
        border.width: control.style === KitButton.Outline ? 1 : 0
        border.color: Kit.colors["input.border"]

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            visible: control.visualFocus
            color: "transparent"
            border.width: 2
            border.color: Kit.colors["ring"]
        }
    }

    KitToolTip {
        visible: control.hovered && control.tooltip !== ""
        text: control.tooltip
    }
}
