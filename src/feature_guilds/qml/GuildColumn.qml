pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.Mascot
import Tavix.I18n

// The column of the open server: header, then its rooms and channels. What it shows comes from
// `column`; clicks go back to it.
Rectangle {
    id: root

    required property ColumnView column

    objectName: "column"
    implicitWidth: Kit.rem(15)
    color: Tokens.colors.surface1

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Tokens.colors.border
    }

    // Made only without servers: the column otherwise never shows it.
    Repeater {
        model: root.column.state === "no-servers" ? 1 : 0
        ColumnLayout {
            anchors.fill: root
            anchors.leftMargin: Kit.rem(1.5)
            anchors.rightMargin: Kit.rem(1.5)
            spacing: Kit.rem(0.75)
            Item { Layout.fillHeight: true }
            Mascot {
                objectName: "column-no-servers-mascot"
                elementId: "column-no-servers-mascot"
                Layout.alignment: Qt.AlignHCenter
                size: 5
                state: MascotState.Asleep
            }
            Text {
                objectName: "column-no-servers"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: I18n.t("guilds.no_servers", I18n.revision)
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                color: Tokens.colors.textSecondary
            }
            Item { Layout.fillHeight: true }
        }
    }

    ColumnLayout {
        visible: root.column.state === "server"
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: Kit.rem(3.75)
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Kit.rem(0.75)
                anchors.rightMargin: Kit.rem(0.75)
                spacing: Kit.rem(0.625)
                Mascot {
                    objectName: root.column.hostId
                    elementId: root.column.hostId
                    size: 2.5
                    state: root.column.mascotAsleep ? MascotState.Asleep : MascotState.Neutral
                    variant: root.column.mascotVariant
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 0
                    Text {
                        Layout.fillWidth: true
                        text: root.column.serverName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.9375)
                        font.weight: 600
                        color: Tokens.colors.textPrimary
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Kit.rem(0.25)
                        Text {
                            Layout.minimumWidth: 0
                            Layout.preferredWidth: implicitWidth
                            text: root.column.roomsText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Kit.fontFamily
                            font.pixelSize: Kit.rem(0.75)
                            color: Tokens.colors.textSecondary
                        }
                        Text {
                            visible: root.column.liveText !== ""
                            text: "\u00b7"
                            font.pixelSize: Kit.rem(0.75)
                            color: Tokens.colors.textSecondary
                        }
                        Text {
                            visible: root.column.liveText !== ""
                            text: root.column.liveText
                            textFormat: Text.PlainText
                            font.family: Kit.fontFamily
                            font.pixelSize: Kit.rem(0.75)
                            font.weight: 600
                            color: Tokens.colors.live
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
                KitButton {
                    objectName: "column-invite"
                    size: Kit.Small
                    style: KitButton.Quiet
                    enabled: false
                    icon.source: "image://tavix/icons/user-plus.svg"
                    tooltip: root.column.inviteLabel
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Tokens.colors.border
            }
        }

        // Follows the keys: a row focused below or above the fold is scrolled into view.
        KitScrollPage {
            id: flick
            objectName: "column-page"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            contentHeight: scroll.implicitHeight

            Column {
                id: scroll
                objectName: "column-scroll"
                width: flick.width
                topPadding: Kit.rem(0.75)
                rightPadding: Kit.rem(0.5)
                bottomPadding: Kit.rem(1)
                leftPadding: Kit.rem(0.5)
                spacing: Kit.rem(0.25)
                readonly property real rowWidth: width - leftPadding - rightPadding

                Item {
                    width: scroll.rowWidth
                    height: Kit.rem(1.75 + 0.375)
                    SectionLabel {
                        x: Kit.rem(0.5)
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: (Kit.rem(1.75) - height) / 2
                        label: I18n.t("guilds.rooms", I18n.revision)
                    }
                }
                EmptyNote { objectName: "column-no-rooms"; visible: root.column.noRooms; key: "guilds.no_rooms" }
                Repeater {
                    model: root.column.rooms
                    ColumnRoomBlock { column: root.column; width: scroll.rowWidth }
                }
                Item {
                    width: scroll.rowWidth
                    height: Kit.rem(1.75 + 0.375)
                    SectionLabel {
                        x: Kit.rem(0.5)
                        anchors.verticalCenter: lit.verticalCenter
                        label: I18n.t("guilds.channels", I18n.revision)
                    }
                    KitSwitch {
                        id: lit
                        objectName: "column-only-lit"
                        anchors.right: parent.right
                        anchors.rightMargin: Kit.rem(0.5)
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: (Kit.rem(1.75) - height) / 2
                        checked: root.column.onlyLit
                        text: I18n.t("guilds.only_lit", I18n.revision)
                        font.pixelSize: Kit.rem(0.6875)
                        onToggled: root.column.set_only_lit(checked)
                        HoverToolTip {
                            shown: lit.hovered
                            text: I18n.t("guilds.only_lit_hint", I18n.revision)
                        }
                    }
                }
                EmptyNote { objectName: "column-no-channels"; visible: root.column.noChannels; key: "guilds.no_channels" }
                EmptyNote { objectName: "column-nothing-new"; visible: root.column.nothingNew; key: "guilds.nothing_new" }
                Repeater {
                    model: root.column.channels
                    ColumnChannelRow { column: root.column; width: scroll.rowWidth }
                }
            }
        }
    }
}
