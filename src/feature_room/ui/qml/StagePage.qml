// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Room

// The centre of a voice room, drawn from the StageView `view`: the header with the room, its counts
// and the layout switch, the tiles at the places the view lays out for the measured stage area and the
// hint while the person speaks muted. Always on the stage colours. The countdown is the window's, drawn
// over whatever page shows (StageCountdown).
Rectangle {
    id: root

    required property StageView view

    objectName: "stage"
    color: Tokens.colors.stage
    clip: true

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: root.view.inRoom

        StageHeader {
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(3)
            Layout.fillHeight: false
            Layout.leftMargin: Kit.rem(1)
            Layout.rightMargin: Kit.rem(1)
            view: root.view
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
                    id: tiles
                    model: root.view.tiles
                    StageTile { view: root.view }
                }
            }

            Item {
                // Its place is 1.5 rem above the foot; where it would cover a name plate there, anyone's,
                // it stands just above that plate, and above the next one it would cover, so every name
                // stays readable.
                readonly property real rest: Kit.rem(1.5)
                readonly property real clearTop: {
                    const left = hint.x
                    const right = hint.x + hint.width
                    const plates = []
                    for (let i = 0; i < tiles.count; ++i) {
                        const tile = tiles.itemAt(i) as StageTile
                        if (tile !== null) plates.push(tile.plateArea)
                    }
                    let top = height - rest - hint.height
                    for (let moved = true, rounds = 0; moved && rounds <= plates.length; ++rounds) {
                        moved = false
                        for (const plate of plates) {
                            const y = area.y + plate.y
                            const x = area.x + plate.x
                            if (x < right && x + plate.width > left && y < top + hint.height && y + plate.height > top) {
                                top = y - Kit.rem(0.5) - hint.height
                                moved = true
                            }
                        }
                    }
                    return Math.max(0, top)
                }
                anchors.fill: parent
                visible: root.view.mutedHint

                Rectangle {
                    id: hint
                    objectName: "muted-hint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.clearTop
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
}
