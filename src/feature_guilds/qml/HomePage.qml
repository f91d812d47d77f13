pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.Mascot
import Tavix.I18n

// The home page: the header, then either the account block or the rooms with people and the "For
// you" list. What it shows comes from `home`; what the person does goes back to it. Taller than its
// place (a short window, many live rooms), it scrolls and keeps the focused control in view.
Rectangle {
    id: root

    required property HomeView home

    objectName: "home"
    color: Tokens.colors.background

    KitScrollPage {
        id: page
        objectName: "home-scroll"
        anchors.fill: parent
        readonly property real padTop: root.home.narrow ? Kit.rem(1.125) : Kit.rem(1.75)
        readonly property real padBottom: root.home.narrow ? Kit.rem(1.125) : Kit.rem(2)
        readonly property real padSide: root.home.narrow ? Kit.rem(1) : Kit.rem(2)
        // At least the page's height, so the account block stays in the middle of a tall window.
        contentHeight: Math.max(height, content.implicitHeight + padTop + padBottom)

        ColumnLayout {
            id: content
            x: page.padSide
            y: page.padTop
            width: page.width - 2 * page.padSide
            height: page.contentHeight - page.padTop - page.padBottom
            spacing: Kit.rem(1.75)

            KitButton {
                objectName: "open-navigation"
                visible: root.home.narrow
                Layout.bottomMargin: -Kit.rem(1)
                size: Kit.Small
                style: KitButton.Quiet
                icon.source: "image://tavix/icons/panel-left.svg"
                tooltip: I18n.t("guilds.open_navigation", I18n.revision)
                onClicked: root.home.open_navigation()
            }

            LayoutBox {
                layout: header
                RowLayout {
                    id: header
                    anchors.fill: parent
                    spacing: Kit.rem(1)
                    LayoutBox {
                        layout: heading
                        Layout.minimumWidth: 0
                        Layout.alignment: Qt.AlignBottom
                        ColumnLayout {
                            id: heading
                            anchors.fill: parent
                            spacing: Kit.rem(0.25)
                            Text {
                                text: I18n.t("guilds.now", I18n.revision)
                                textFormat: Text.PlainText
                                font.family: Tokens.fonts.display
                                font.pixelSize: Kit.rem(1.75)
                                font.weight: 700
                                lineHeightMode: Text.FixedHeight
                                lineHeight: Kit.rem(2)
                                color: Tokens.colors.textPrimary
                            }
                            Text {
                                Layout.fillWidth: true
                                text: I18n.t("guilds.now_hint", I18n.revision)
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                font.family: Kit.fontFamily
                                font.pixelSize: Kit.fontSize
                                color: Tokens.colors.textSecondary
                            }
                        }
                    }
                    KitButton {
                        objectName: "home-transmit"
                        Layout.alignment: Qt.AlignBottom
                        style: KitButton.Primary
                        enabled: root.home.streamEnabled
                        text: I18n.t("guilds.home.transmit", I18n.revision)
                        icon.source: "image://tavix/icons/monitor-up.svg"
                        onClicked: root.home.stream_now()
                    }
                }
            }

            LayoutBox {
                layout: access
                visible: root.home.showAccess
                // No part of the block fills its width, so the block is no wider than its widest part: it is
                // centred on the page, not left at the page's start.
                Layout.alignment: Qt.AlignHCenter
                Layout.leftMargin: Kit.rem(1.5)
                Layout.rightMargin: Kit.rem(1.5)
                ColumnLayout {
                    id: access
                    objectName: "home-access"
                    anchors.fill: parent
                    spacing: Kit.rem(0.75)
                    Item { Layout.fillHeight: true }
                    Mascot {
                        objectName: "home-access-mascot"
                        elementId: "home-access-mascot"
                        Layout.alignment: Qt.AlignHCenter
                        size: 6
                        state: MascotState.Asleep
                    }
                    StatusLine {
                        objectName: "home-access-status"
                        Layout.alignment: Qt.AlignHCenter
                        text: root.home.accessStatus
                    }
                    KitButton {
                        objectName: "home-sign-in"
                        visible: root.home.signInLabel !== ""
                        Layout.alignment: Qt.AlignHCenter
                        style: KitButton.Primary
                        text: root.home.signInLabel
                        onClicked: root.home.sign_in()
                    }
                    LayoutBox {
                        layout: signingIn
                        visible: root.home.signingIn
                        Layout.alignment: Qt.AlignHCenter
                        RowLayout {
                            id: signingIn
                            anchors.fill: parent
                            spacing: Kit.rem(0.5)
                            KitButton {
                                objectName: "home-reopen-sign-in"
                                text: I18n.t("guilds.home.reopen_browser", I18n.revision)
                                onClicked: root.home.reopen_browser()
                            }
                            KitButton {
                                objectName: "home-cancel-sign-in"
                                style: KitButton.Quiet
                                text: I18n.t("guilds.home.cancel_sign_in", I18n.revision)
                                onClicked: root.home.cancel_sign_in()
                            }
                        }
                    }
                    Item { Layout.fillHeight: true }
                }
            }

            LayoutBox {
                layout: rooms
                visible: !root.home.showAccess
                ColumnLayout {
                    id: rooms
                    anchors.fill: parent
                    spacing: Kit.rem(0.625)
                    SectionLabel { label: I18n.t("guilds.home.rooms", I18n.revision) }

                    LayoutBox {
                        layout: serversFailed
                        visible: root.home.roomsBody === "servers-failed"
                        ColumnLayout {
                            id: serversFailed
                            anchors.fill: parent
                            spacing: Kit.rem(0.5)
                            StatusLine {
                                objectName: "home-servers-status"
                                text: I18n.t("guilds.home.servers_failed", I18n.revision)
                            }
                            KitButton {
                                objectName: "home-reload"
                                size: Kit.Small
                                text: I18n.t("guilds.home.retry", I18n.revision)
                                onClicked: root.home.retry_servers()
                            }
                        }
                    }
                    Flow {
                        id: grid
                        objectName: "home-rooms"
                        visible: root.home.roomsBody === "rooms"
                        Layout.fillWidth: true
                        spacing: Kit.rem(0.75)
                        readonly property real cell: root.home.cellWidth(width, Kit.rem(16.25), spacing)
                        Repeater {
                            model: root.home.rooms
                            LiveRoomCard { home: root.home; width: grid.cell }
                        }
                    }
                    LayoutBox {
                        layout: nobody
                        visible: root.home.roomsBody === "nobody"
                        RowLayout {
                            id: nobody
                            anchors.fill: parent
                            spacing: Kit.rem(0.75)
                            Eyes { objectName: "home-nobody-eyes"; elementId: "home-nobody-eyes"; size: 3; mode: EyesMode.Closed }
                            MutedLine { objectName: "home-nobody"; text: I18n.t("guilds.home.nobody", I18n.revision) }
                        }
                    }
                }
            }

            LayoutBox {
                layout: forYou
                visible: !root.home.showAccess
                ColumnLayout {
                    id: forYou
                    anchors.fill: parent
                    spacing: Kit.rem(0.625)
                    SectionLabel { label: I18n.t("guilds.home.for_you", I18n.revision) }

                    LayoutBox {
                        layout: forYouFailed
                        visible: root.home.forYouBody === "failed"
                        ColumnLayout {
                            id: forYouFailed
                            anchors.fill: parent
                            spacing: Kit.rem(0.5)
                            StatusLine {
                                objectName: "home-status"
                                text: I18n.t("guilds.home.failed", I18n.revision)
                            }
                            KitButton {
                                objectName: "home-retry"
                                size: Kit.Small
                                text: I18n.t("guilds.home.retry", I18n.revision)
                                onClicked: root.home.retry_for_you()
                            }
                        }
                    }
                    Column {
                        visible: root.home.forYouBody === "rows"
                        Layout.fillWidth: true
                        spacing: Kit.rem(0.375)
                        Repeater {
                            model: root.home.activities
                            ActivityRow { home: root.home; width: parent ? parent.width : 0 }
                        }
                    }
                    MutedLine {
                        objectName: "home-all-read"
                        visible: root.home.forYouBody === "all-read"
                        text: I18n.t("guilds.home.all_read", I18n.revision)
                    }
                }
            }

            Item { Layout.fillHeight: !root.home.showAccess }
        }
    }
}
