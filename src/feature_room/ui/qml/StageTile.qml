// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import Tavix.Kit
import Tavix.ExampleScreen
import Tavix.I18n
import Tavix.Room

// One member's tile, drawn from a row of the stage's tile model: the eyes, the member's shared screen
// or the person's own stream under the eyelid, the name plate with its marks, the stream badge and,
// on another member's stream, the focus button that shows on hover or keyboard focus.
Rectangle {
    id: tile

    required property StageView view
    required property string tileId
    required property string eyesId
    required property string eyelidId
    required property string focusId
    required property string person
    required property real tileX
    required property real tileY
    required property real tileWidth
    required property real tileHeight
    required property bool compact
    required property string name
    required property string label
    required property real gazeX
    required property real gazeY
    required property real eyePixels
    required property int eyeMode
    required property bool speaking
    required property bool microphoneOff
    required property bool reconnecting
    required property string media
    required property string badge
    required property string badgeText
    required property bool focusable
    required property string focusTooltip
    required property bool paused
    required property url previewImage
    required property string previewKey
    required property int previewStyle
    required property bool own
    // Where the name plate is drawn, in the stage area's coordinates.
    readonly property rect plateArea: Qt.rect(x + bottomRow.x + plateBox.x, y + bottomRow.y + plateBox.y,
                                              plateBox.width, plateBox.height)

    objectName: tileId
    x: tileX
    y: tileY
    width: tileWidth
    height: tileHeight
    radius: Tokens.radii.md
    color: Tokens.colors.stageSurface
    Accessible.role: Accessible.Grouping
    Accessible.name: label

    HoverHandler { id: hover }

    // The frame: the speaker's ring and glow, else a thin border.
    Rectangle {
        z: -1
        anchors.fill: parent
        anchors.margins: -7
        radius: tile.radius + 7
        visible: tile.speaking
        color: "transparent"
        border.width: 6
        border.color: Tokens.colors.stageMarkGlow
        opacity: 0.45
    }
    Rectangle {
        z: 1
        anchors.fill: parent
        anchors.margins: tile.speaking ? -2 : -1
        radius: tile.radius - anchors.margins
        color: "transparent"
        border.width: tile.speaking ? 2 : 1
        border.color: tile.speaking ? Tokens.colors.stageMark : Tokens.colors.stageBorder
    }

    Item {
        objectName: tile.tileId + "-eyes-box"
        anchors.fill: parent
        visible: tile.media === "eyes"
        Eyes {
            objectName: tile.eyesId
            elementId: tile.eyesId
            anchors.horizontalCenter: parent.horizontalCenter
            y: tile.compact ? Kit.rem(0.5) : (parent.height - height) / 2
            size: tile.eyePixels / Kit.rem(1)
            mode: tile.eyeMode
            gazeX: tile.gazeX
            gazeY: tile.gazeY
            stage: true
            large: false
        }
    }
    // Repeaters of one rather than Loaders, which in Qt 6.4 cannot make a bound component.
    Repeater {
        model: tile.media === "screen" ? 1 : 0
        ExampleScreen {
            anchors.fill: parent
            seedText: tile.person
            kind: hashVariant
            radius: Tokens.radii.md
        }
    }
    Repeater {
        model: tile.media === "own" ? 1 : 0
        Item {
            objectName: "stage-own-" + tile.person
            anchors.fill: parent
            Image {
                anchors.fill: parent
                visible: String(tile.previewImage) !== ""
                source: tile.previewImage
                fillMode: Image.PreserveAspectCrop
            }
            ExampleScreen {
                anchors.fill: parent
                visible: String(tile.previewImage) === "" && tile.previewKey !== ""
                seedText: tile.previewKey
                kind: tile.previewStyle
                radius: Tokens.radii.md
            }
            Eyelid {
                elementId: tile.eyelidId
                radius: Tokens.radii.md
                closed: tile.paused
            }
        }
    }

    Row {
        id: bottomRow
        // What the badges after the plate take of the row: the plate's name has the rest, and is cut there.
        readonly property real trailing: (liveBadge.visible ? liveBadge.width + spacing : 0)
                                         + (localBadge.visible ? localBadge.width + spacing : 0)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: tile.compact ? Kit.rem(0.3125) : Kit.rem(0.5)
        spacing: Kit.rem(0.375)

        Rectangle {
            id: plateBox
            objectName: "stage-plate-" + tile.person
            anchors.verticalCenter: parent.verticalCenter
            height: tile.compact ? Kit.rem(1.25) : Kit.rem(1.5)
            readonly property real padding: tile.compact ? Kit.rem(0.375) : Kit.rem(0.5)
            width: plate.implicitWidth + 2 * padding
            radius: height / 2
            color: Tokens.colors.stageOverlay
            Row {
                id: plate
                // The marks after the name, with their gaps.
                readonly property real marks: (micMark.visible ? micMark.width + spacing : 0)
                                              + (reconnectingMark.visible ? reconnectingMark.width + spacing : 0)
                anchors.centerIn: parent
                spacing: Kit.rem(0.375)
                Text {
                    objectName: "stage-name-" + tile.person
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, Math.min(implicitWidth, bottomRow.width - bottomRow.trailing
                                                - 2 * plateBox.padding - plate.marks))
                    text: tile.name
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: tile.compact ? Kit.rem(0.6875) : Kit.rem(0.75)
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize
                    color: Tokens.colors.stageText
                }
                KitIcon {
                    id: micMark
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.microphoneOff
                    path: "icons/mic-off.svg"
                    size: Kit.rem(0.75)
                    color: Tokens.colors.stageTextSecondary
                }
                Text {
                    id: reconnectingMark
                    anchors.verticalCenter: parent.verticalCenter
                    visible: tile.reconnecting
                    text: I18n.t("room.stage.reconnecting", I18n.revision)
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: tile.compact ? Kit.rem(0.6875) : Kit.rem(0.75)
                    color: Tokens.colors.stageTextSecondary
                }
            }
        }
        LiveBadge {
            id: liveBadge
            objectName: "stage-live-" + tile.person
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.badge === "live" || tile.badge === "paused"
            label: tile.badgeText
            stage: true
        }
        Rectangle {
            id: localBadge
            objectName: "stage-local-" + tile.person
            anchors.verticalCenter: parent.verticalCenter
            visible: tile.badge === "local"
            height: Kit.rem(1.125)
            width: localText.implicitWidth + 2 * Kit.rem(0.4375)
            radius: height / 2
            color: Tokens.colors.stageOverlay
            Text {
                id: localText
                anchors.centerIn: parent
                text: tile.badgeText
                textFormat: Text.PlainText
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.625)
                font.weight: 700
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize
                color: Tokens.colors.stageTextSecondary
            }
        }
    }

    StageButton {
        objectName: tile.focusable ? tile.focusId : ""
        visible: tile.focusable
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Kit.rem(0.5)
        width: Kit.rem(1.75)
        height: Kit.rem(1.75)
        opacity: hover.hovered || visualFocus ? 1 : 0
        iconPath: "icons/maximize-2.svg"
        tooltip: tile.focusTooltip
        fill: Tokens.colors.stageControl
        hoverFill: Tokens.colors.stageControlActive
        onClicked: tile.view.focus_tile(tile.person)
    }
}
