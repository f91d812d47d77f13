// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Room

// The centre of a voice room, drawn from the StageView `view`: the header with the room, its counts
// and the layout switch, the tiles at the places the view lays out for the measured stage area, the
// hint while the person speaks muted and, while the stream counts down, the countdown over it all.
// Always on the stage colours.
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

                // The person's own name plate, which the hint leaves readable.
                property rect ownPlate: Qt.rect(0, 0, 0, 0)
                Repeater {
                    model: root.view.tiles
                    StageTile {
                        id: stageTile
                        view: root.view
                        Binding {
                            target: area
                            property: "ownPlate"
                            value: stageTile.plateArea
                            when: stageTile.own
                        }
                    }
                }
            }

            Item {
                // Its place is 1.5 rem above the foot; over the own name plate it stands just above it.
                readonly property real rest: Kit.rem(1.5)
                readonly property rect plate: Qt.rect(area.x + area.ownPlate.x, area.y + area.ownPlate.y,
                                                      area.ownPlate.width, area.ownPlate.height)
                readonly property real restingTop: parent.height - rest - hint.height
                readonly property bool overPlate: plate.width > 0 && plate.y < parent.height - rest
                                                  && plate.y + plate.height > restingTop
                                                  && plate.x < hint.x + hint.width && plate.x + plate.width > hint.x
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.bottomMargin: overPlate ? parent.height - plate.y + Kit.rem(0.5) : rest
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
    StageCountdown {
        anchors.fill: parent
        view: root.view
    }
}
