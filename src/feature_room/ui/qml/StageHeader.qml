// The layout switch's buttons read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Room

// The stage's header, drawn from the StageView `view`: the navigation button while narrow, the room's
// name, its people and live counts, the layout switch and the room link.
// Placed by anchors and positioners rather than a RowLayout: the narrow flip lands while the page is
// being laid out, and a RowLayout then keeps the wide sizes of its children. The room's name is cut to
// what the counts and the buttons leave it.
Item {
    id: header

    required property StageView view
    readonly property bool narrow: view.narrow
    readonly property real gap: Kit.rem(0.625)
    readonly property real summaryWidth: narrow ? 0
        : Math.ceil(peopleText.implicitWidth + dot.implicitWidth + liveText.implicitWidth) + 2 * Kit.rem(0.25) + gap

    objectName: "stage-header"

    Row {
        id: lead
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: header.gap

        StageButton {
            id: navigation
            objectName: "open-navigation"
            anchors.verticalCenter: parent.verticalCenter
            visible: header.narrow
            iconPath: "icons/panel-left.svg"
            iconSize: Kit.rem(1)
            tooltip: I18n.t("guilds.open_navigation", I18n.revision)
            ink: Tokens.colors.stageTextSecondary
            hoverInk: Tokens.colors.stageText
            hoverFill: Tokens.colors.stageControl
            onClicked: header.view.open_navigation()
        }
        KitIcon {
            id: roomIcon
            anchors.verticalCenter: parent.verticalCenter
            path: "icons/volume-2.svg"
            size: Kit.rem(1)
            color: Tokens.colors.stageText
        }
        RowLabel {
            objectName: "stage-room-name"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, Math.min(Math.ceil(implicitWidth),
                                        header.width - trail.width - header.gap - header.summaryWidth
                                        - roomIcon.width - header.gap
                                        - (navigation.visible ? navigation.width + header.gap : 0)))
            text: header.view.roomName
            font.pixelSize: Kit.rem(0.9375)
            font.weight: 600
            color: Tokens.colors.stageText
        }
    }
    Item {
        objectName: "stage-summary"
        anchors.left: lead.right
        anchors.leftMargin: header.gap
        anchors.right: trail.left
        anchors.rightMargin: header.gap
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        clip: true
        Row {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            spacing: Kit.rem(0.25)
            visible: !header.narrow
            Text {
                id: peopleText
                text: header.view.peopleText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.8125)
                color: Tokens.colors.stageTextSecondary
            }
            Text {
                id: dot
                text: "\u00b7"
                font: peopleText.font
                color: Tokens.colors.stageTextSecondary
            }
            Text {
                id: liveText
                objectName: "stage-live-count"
                width: Math.max(0, parent.width - peopleText.width - dot.width - 2 * parent.spacing)
                text: header.view.liveText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.8125)
                font.weight: header.view.liveCount > 0 ? 600 : Font.Normal
                color: header.view.liveCount > 0 ? Tokens.colors.stageLive : Tokens.colors.stageTextSecondary
                elide: Text.ElideRight
            }
        }
    }
    Row {
        id: trail
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        spacing: header.gap

        Rectangle {
            objectName: "stage-layout"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: layouts.implicitWidth + Kit.rem(0.25)
            implicitHeight: layouts.implicitHeight + Kit.rem(0.25)
            radius: Tokens.radii.md
            color: Tokens.colors.stageSurface
            Accessible.role: Accessible.Grouping
            Accessible.name: I18n.t("room.stage.layout", I18n.revision)
            Row {
                id: layouts
                anchors.centerIn: parent
                spacing: Kit.rem(0.125)
                Repeater {
                    model: [
                        { id: "stage-grid", layout: StageLayout.Grid, icon: "icons/layout-grid.svg", key: "room.stage.grid" },
                        { id: "stage-focus", layout: StageLayout.Focus, icon: "icons/picture-in-picture-2.svg", key: "room.stage.focus" },
                        { id: "stage-side", layout: StageLayout.SideBySide, icon: "icons/columns-2.svg", key: "room.stage.side" }
                    ]
                    StageButton {
                        required property var modelData
                        readonly property bool selected: header.view.layout === modelData.layout
                        readonly property string labelText: I18n.t(modelData.key, I18n.revision)
                        objectName: modelData.id
                        iconPath: modelData.icon
                        label: header.narrow ? "" : labelText
                        tooltip: header.narrow ? labelText : ""
                        fill: selected ? Tokens.colors.stageControlActive : "transparent"
                        ink: selected ? Tokens.colors.stageText : Tokens.colors.stageTextSecondary
                        hoverInk: Tokens.colors.stageText
                        Accessible.name: labelText
                        Accessible.checked: selected
                        onClicked: header.view.choose_layout(modelData.layout)
                    }
                }
            }
        }
        StageButton {
            objectName: "stage-copy-link"
            anchors.verticalCenter: parent.verticalCenter
            enabled: false
            opacity: 0.6
            iconPath: "icons/link.svg"
            label: header.narrow ? "" : I18n.t("room.stage.copy_link", I18n.revision)
            tooltip: I18n.t("room.stage.copy_link", I18n.revision) + " \u00b7 " + I18n.t("guilds.soon", I18n.revision)
            fill: Tokens.colors.stageControl
            // A disabled button sees no hover; its tooltip still shows.
            HoverHandler { id: copyHover }
            HoverToolTip {
                shown: copyHover.hovered
                text: parent.tooltip
            }
        }
    }
}
