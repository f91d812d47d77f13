// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Basic as Basic
import Tavix.Kit
import Tavix.I18n
import Tavix.Mascot
import Tavix.Room

// The room bar, drawn from the RoomBarView `view`: 4 rem with the mascot, the place and status lines,
// the stream's telemetry and live group while on air, the voice toggles, the stream button and leave.
// Outside a room an empty row without height. A narrow window drops the telemetry, the swap button
// and the dividers. Follows the theme.
Rectangle {
    id: bar

    required property RoomBarView view
    readonly property bool narrow: view.narrow

    objectName: "room-bar"
    implicitHeight: view.inRoom ? Kit.rem(4) : 0
    color: view.inRoom ? Tokens.colors.surface2 : "transparent"

    // Gives the keys to the stream's button shown now; false outside a room.
    function focusStream(reason) {
        const row = rows.itemAt(0)
        if (row === null) return false
        row.stream.forceActiveFocus(reason)
        return true
    }

    // An inline component sees no id of this file: the bar's width comes in as its own property.
    component Divider: Rectangle {
        id: divider
        required property bool narrow
        visible: !divider.narrow
        width: 1
        height: Kit.rem(1.5)
        color: Tokens.colors.borderStrong
    }

    Rectangle {
        visible: bar.view.inRoom
        width: parent.width
        height: 1
        color: Tokens.colors.border
    }

    // Made on entering a room: outside one the bar shows nothing. A Repeater of one rather than a Loader,
    // which in Qt 6.4 cannot make a bound component.
    Repeater {
        id: rows
        model: bar.view.inRoom ? 1 : 0
        RowLayout {
            // The stream's button shown now: the start button, or the stop button while live.
            readonly property Item stream: bar.view.onAir ? stop : start
            anchors.fill: parent
            anchors.leftMargin: Kit.rem(0.75)
            anchors.rightMargin: Kit.rem(1)
            spacing: Kit.rem(0.875)

            Mascot {
                objectName: "room-mascot"
                size: 3.25
                mascotState: bar.view.mascotState
                label: bar.view.mascotLabel
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                spacing: 0
                Text {
                    objectName: "room-place"
                    Layout.fillWidth: true
                    text: bar.view.placeText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    font.weight: 600
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize * 1.25
                    color: Tokens.colors.textPrimary
                    elide: Text.ElideRight
                }
                StatusLine {
                    objectName: "room-status"
                    Layout.fillWidth: true
                    text: bar.view.caption
                }
            }

            Row {
                objectName: "transmit-telemetry"
                visible: bar.view.onAir && !bar.narrow && bar.view.telemetry !== ""
                spacing: Kit.rem(0.375)
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Kit.rem(0.375)
                    height: width
                    radius: Kit.rem(0.125)
                    color: Tokens.colors.qGood
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: bar.view.telemetry
                    textFormat: Text.PlainText
                    font.family: Tokens.fonts.mono
                    font.pixelSize: Kit.rem(0.6875)
                    font.weight: 500
                    color: Tokens.colors.textMuted
                }
            }

            Row {
                spacing: Kit.rem(0.375)

                Row {
                    objectName: "transmit-live"
                    visible: bar.view.onAir
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Kit.rem(0.375)

                    Rectangle {
                        id: badge
                        objectName: "transmit-badge"
                        readonly property color ink: bar.view.local ? Tokens.colors.textSecondary : Tokens.colors.live
                        anchors.verticalCenter: parent.verticalCenter
                        height: Kit.rem(2.5)
                        width: badgeRow.implicitWidth + 2 * Kit.rem(0.75)
                        radius: Tokens.radii.md
                        color: bar.view.local ? Tokens.colors.surface3 : Tokens.colors.liveSoft
                        Accessible.role: Accessible.StaticText
                        Accessible.name: bar.view.badgeLabel + " " + bar.view.elapsed
                        Row {
                            id: badgeRow
                            anchors.centerIn: parent
                            spacing: Kit.rem(0.5)
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Kit.rem(0.5)
                                height: width
                                radius: Kit.rem(0.1875)
                                color: badge.ink
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: bar.view.badgeLabel
                                textFormat: Text.PlainText
                                font.family: Kit.fontFamily
                                font.pixelSize: Kit.rem(0.8125)
                                font.weight: 600
                                color: badge.ink
                            }
                            Text {
                                objectName: "transmit-elapsed"
                                anchors.verticalCenter: parent.verticalCenter
                                text: bar.view.elapsed
                                textFormat: Text.PlainText
                                font.family: Tokens.fonts.mono
                                font.pixelSize: Kit.rem(0.8125)
                                font.weight: 500
                                color: badge.ink
                            }
                        }
                    }
                    BarButton {
                        objectName: "transmit-pause"
                        anchors.verticalCenter: parent.verticalCenter
                        iconPath: bar.view.paused ? "icons/eye.svg" : "icons/eye-off.svg"
                        tooltip: I18n.t(bar.view.paused ? "room.transmit.resume" : "room.transmit.pause", I18n.revision)
                        onClicked: bar.view.press_pause()
                    }
                    BarButton {
                        objectName: "transmit-swap"
                        visible: !bar.narrow
                        anchors.verticalCenter: parent.verticalCenter
                        iconPath: "icons/refresh-cw.svg"
                        tooltip: I18n.t("room.transmit.swap", I18n.revision)
                        onClicked: bar.view.press_swap(bar.Window.window)
                    }
                    Divider { objectName: "room-divider-live"; narrow: bar.narrow; anchors.verticalCenter: parent.verticalCenter }
                }

                BarButton {
                    objectName: "room-microphone"
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: bar.view.microphone ? "icons/mic.svg" : "icons/mic-off.svg"
                    tooltip: bar.view.microphoneLabel
                    warn: !bar.view.microphone
                    onClicked: bar.view.toggle_microphone()
                }
                BarButton {
                    objectName: "room-audio"
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: bar.view.audio ? "icons/headphones.svg" : "icons/headphone-off.svg"
                    tooltip: bar.view.audioLabel
                    warn: !bar.view.audio
                    onClicked: bar.view.toggle_audio()
                }
                BarButton {
                    objectName: "room-camera"
                    anchors.verticalCenter: parent.verticalCenter
                    iconPath: bar.view.camera ? "icons/video.svg" : "icons/video-off.svg"
                    tooltip: bar.view.cameraLabel
                    onClicked: bar.view.toggle_camera()
                }
                Divider { objectName: "room-divider"; narrow: bar.narrow; anchors.verticalCenter: parent.verticalCenter }

                Basic.AbstractButton {
                    id: stop
                    objectName: bar.view.onAir ? "room-transmit" : ""
                    visible: bar.view.onAir
                    anchors.verticalCenter: parent.verticalCenter
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    height: Kit.rem(2.5)
                    width: bar.narrow ? stopRow.implicitWidth + 2 * Kit.rem(0.75) : Kit.rem(9.25)
                    opacity: hovered ? 0.9 : 1
                    Accessible.role: Accessible.Button
                    Accessible.name: I18n.t("room.transmit.stop", I18n.revision)
                    contentItem: Item {
                        Row {
                            id: stopRow
                            anchors.centerIn: parent
                            spacing: Kit.rem(0.5)
                            KitIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                path: "icons/circle-stop.svg"
                                size: Kit.rem(1)
                                color: Tokens.colors.destructive
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: I18n.t("room.transmit.stop", I18n.revision)
                                textFormat: Text.PlainText
                                font.family: Kit.fontFamily
                                font.pixelSize: Kit.rem(0.875)
                                font.weight: 600
                                color: Tokens.colors.destructive
                            }
                        }
                    }
                    background: Rectangle {
                        radius: Tokens.radii.md
                        color: Tokens.colors.destructiveSoft
                        FocusRings { visible: stop.visualFocus }
                    }
                    onClicked: bar.view.press_transmit(bar.Window.window)
                    // It takes the keys as the countdown ends, while a key pressed for the countdown may
                    // still come: in the stream's first moment a key does not press it (Enter comes as Space
                    // through the kit), and the kit lets none of that key's repeats nor its release press it
                    // later. A click does, as ever.
                    Keys.onPressed: function(event) {
                        if (event.key === Qt.Key_Space && bar.view.just_on_air()) event.accepted = true
                    }
                    // Hidden as the stream ends: the keys go on to the button shown in its place.
                    onVisibleChanged: if (!visible && activeFocus) Qt.callLater(start.forceActiveFocus, focusReason)
                }
                KitButton {
                    id: start
                    objectName: bar.view.onAir ? "" : "room-transmit"
                    visible: !bar.view.onAir
                    anchors.verticalCenter: parent.verticalCenter
                    style: KitButton.Primary
                    height: Kit.rem(2.5)
                    width: bar.narrow ? implicitWidth : Kit.rem(9.25)
                    icon.source: "image://tavix/icons/monitor-up.svg"
                    text: I18n.t("room.transmit.start", I18n.revision)
                    onClicked: bar.view.press_transmit(bar.Window.window)
                    onVisibleChanged: if (!visible && activeFocus) Qt.callLater(stop.forceActiveFocus, focusReason)
                }
                KitButton {
                    objectName: "room-leave"
                    anchors.verticalCenter: parent.verticalCenter
                    style: KitButton.Danger
                    width: Kit.rem(2.5)
                    height: Kit.rem(2.5)
                    icon.source: "image://tavix/icons/log-out.svg"
                    tooltip: I18n.t("room.leave", I18n.revision)
                    onClicked: bar.view.leave()
                }
            }
        }
    }
}
