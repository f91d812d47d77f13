// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Mascot
import Tavix.ExampleScreen
import Tavix.Room

// The centre of a voice room, drawn from the StageView `view`: the header with the room, its counts
// and the layout switch, the tiles at the places the view lays out for the measured stage area, the
// hint while the person speaks muted and, while the stream counts down, the countdown over it all.
// Always on the stage colours.
Rectangle {
    id: root

    required property StageView view
    readonly property bool narrow: view.narrow

    objectName: "stage"
    color: Tokens.colors.stage
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.view.inRoom

        // Placed by anchors and positioners rather than a RowLayout: the narrow flip lands while the
        // page is being laid out, and a RowLayout then keeps the wide sizes of its children.
        Item {
            objectName: "stage-header"
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(3)
            Layout.fillHeight: false
            Layout.leftMargin: Kit.rem(1)
            Layout.rightMargin: Kit.rem(1)
            readonly property real gap: Kit.rem(0.625)

            Row {
                id: lead
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: parent.gap

                StageButton {
                    objectName: "open-navigation"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: root.narrow
                    iconPath: "icons/panel-left.svg"
                    iconSize: Kit.rem(1)
                    tooltip: I18n.t("guilds.open_navigation", I18n.revision)
                    ink: Tokens.colors.stageTextSecondary
                    hoverInk: Tokens.colors.stageText
                    hoverFill: Tokens.colors.stageControl
                    onClicked: root.view.open_navigation()
                }
                KitIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    path: "icons/volume-2.svg"
                    size: Kit.rem(1)
                    color: Tokens.colors.stageText
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.view.roomName
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.9375)
                    font.weight: 600
                    color: Tokens.colors.stageText
                }
            }
            Item {
                objectName: "stage-summary"
                anchors.left: lead.right
                anchors.leftMargin: parent.gap
                anchors.right: trail.left
                anchors.rightMargin: parent.gap
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                clip: true
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    spacing: Kit.rem(0.25)
                    visible: !root.narrow
                    Text {
                        id: peopleText
                        text: root.view.peopleText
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
                        objectName: "stage-live-count"
                        width: Math.max(0, parent.width - peopleText.width - dot.width - 2 * parent.spacing)
                        text: root.view.liveText
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.8125)
                        font.weight: root.view.liveCount > 0 ? 600 : Font.Normal
                        color: root.view.liveCount > 0 ? Tokens.colors.stageLive : Tokens.colors.stageTextSecondary
                        elide: Text.ElideRight
                    }
                }
            }
            Row {
                id: trail
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: parent.gap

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
                                readonly property bool selected: root.view.layout === modelData.layout
                                readonly property string labelText: I18n.t(modelData.key, I18n.revision)
                                objectName: modelData.id
                                iconPath: modelData.icon
                                label: root.narrow ? "" : labelText
                                tooltip: root.narrow ? labelText : ""
                                fill: selected ? Tokens.colors.stageControlActive : "transparent"
                                ink: selected ? Tokens.colors.stageText : Tokens.colors.stageTextSecondary
                                hoverInk: Tokens.colors.stageText
                                Accessible.name: labelText
                                Accessible.checked: selected
                                onClicked: root.view.choose_layout(modelData.layout)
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
                    label: root.narrow ? "" : I18n.t("room.stage.copy_link", I18n.revision)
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

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Item {
                id: area
                objectName: "stage-area"
                anchors.fill: parent
                anchors.topMargin: Kit.rem(0.25)
                anchors.leftMargin: Kit.rem(1)
                anchors.rightMargin: Kit.rem(1)
                anchors.bottomMargin: Kit.rem(1)

                readonly property real remSize: Kit.rem(1)
                function measure() {
                    root.view.set_rem_size(remSize)
                    root.view.set_stage_size(width, height)
                }
                onWidthChanged: measure()
                onHeightChanged: measure()
                onRemSizeChanged: measure()
                Component.onCompleted: measure()

                Repeater {
                    model: root.view.tiles
                    StageTile { view: root.view }
                }
            }

            Item {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: Kit.rem(1.5)
                height: hint.height
                visible: root.view.mutedHint

                Rectangle {
                    id: hint
                    objectName: "muted-hint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: hintRow.implicitWidth + Kit.rem(0.875) + Kit.rem(0.5)
                    height: hintRow.implicitHeight + Kit.rem(1)
                    radius: height / 2
                    color: Tokens.colors.stageControl
                    Accessible.role: Accessible.StatusBar
                    Accessible.name: I18n.t("room.voice_while_muted", I18n.revision)

                    Row {
                        id: hintRow
                        x: Kit.rem(0.875)
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: Kit.rem(0.5)
                        KitIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            path: "icons/mic-off.svg"
                            size: Kit.rem(1)
                            color: Tokens.colors.stageLive
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: I18n.t("room.voice_while_muted", I18n.revision)
                            textFormat: Text.PlainText
                            font.family: Kit.fontFamily
                            font.pixelSize: Kit.rem(0.8125)
                            color: Tokens.colors.stageText
                        }
                        StageButton {
                            objectName: "muted-hint-unmute"
                            anchors.verticalCenter: parent.verticalCenter
                            label: I18n.t("room.unmute", I18n.revision)
                            sidePadding: Kit.rem(0.75)
                            radius: height / 2
                            fill: Tokens.colors.stageMark
                            hoverFill: Tokens.colors.brandBright
                            ink: Tokens.colors.stageMarkPupil
                            weight: 600
                            onClicked: root.view.unmute()
                        }
                    }
                }
            }
        }
    }

    // Over everything, header included, while the stream counts down.
    Rectangle {
        objectName: "countdown"
        anchors.fill: parent
        visible: root.view.counting
        color: Qt.rgba(Tokens.colors.stage.r, Tokens.colors.stage.g, Tokens.colors.stage.b, 0.98)
        Accessible.role: Accessible.Grouping
        Accessible.name: I18n.t("room.transmit.countdown.title", I18n.revision)
        // Nothing under the overlay takes the pointer.
        MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; enabled: parent.visible }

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
                        visible: String(root.view.countdownImage) !== ""
                        source: root.view.countdownImage
                        fillMode: Image.PreserveAspectCrop
                    }
                    ExampleScreen {
                        anchors.fill: parent
                        anchors.margins: 2
                        visible: String(root.view.countdownImage) === "" && root.view.countdownKey !== ""
                        seedText: root.view.countdownKey
                        kind: root.view.countdownStyle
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
                        text: root.view.countdownHint
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.8125)
                        color: Tokens.colors.stageTextSecondary
                        wrapMode: Text.Wrap
                    }
                }
            }

            ColumnLayout {
                Layout.preferredWidth: Kit.rem(13.75)
                Layout.minimumWidth: Kit.rem(13.75)
                Layout.maximumWidth: Kit.rem(13.75)
                spacing: Kit.rem(0.25)

                Text {
                    objectName: "countdown-number"
                    Layout.alignment: Qt.AlignHCenter
                    text: String(root.view.countdownNumber)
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
                    countdown: root.view.countdownNumber
                }
                Row {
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
                        onClicked: root.view.go_live_now()
                    }
                    StageButton {
                        objectName: "countdown-cancel"
                        height: Kit.rem(2.5)
                        sidePadding: Kit.rem(1)
                        radius: Tokens.radii.md
                        textSize: Kit.rem(0.875)
                        weight: 600
                        label: I18n.t("room.transmit.countdown.cancel", I18n.revision)
                        fill: Tokens.colors.stageControl
                        hoverFill: Tokens.colors.stageControlActive
                        onClicked: root.view.cancel_countdown()
                    }
                }
            }
        }
    }
}
