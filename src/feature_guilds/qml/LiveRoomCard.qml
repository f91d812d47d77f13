import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.ExampleScreen

// One room with people on the home page; a room where someone streams takes the stage look and a
// preview of the shared screen. The join button is its only action.
Rectangle {
    id: card

    required property HomeView home
    required property string serverId
    required property string roomId
    required property string elementId
    required property string previewId
    required property string eyesId
    required property string liveId
    required property string peopleId
    required property string joinId
    required property string roomName
    required property string serverName
    required property bool live
    required property string liveText
    required property string people
    required property bool isHere
    required property string joinLabel
    required property string previewSeed
    readonly property color secondaryInk: live ? Tokens.colors.stageTextSecondary : Tokens.colors.textSecondary

    objectName: elementId
    implicitHeight: content.implicitHeight + 2 * Kit.rem(0.875)
    radius: Tokens.radii.lg
    color: live ? Tokens.colors.stage : Tokens.colors.surface1
    border.width: 1
    border.color: !home ? Tokens.colors.border
                : hover.hovered ? (live ? home.liveBorderHovered : Tokens.colors.borderStrong)
                                : (live ? home.liveBorder : Tokens.colors.border)

    HoverHandler { id: hover }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: Kit.rem(0.875)
        spacing: Kit.rem(0.625)

        // The shared screen's picture, seeded by the first live member.
        Rectangle {
            objectName: card.previewId
            visible: card.live
            Layout.fillWidth: true
            Layout.preferredHeight: width * 9 / 16
            radius: Tokens.radii.sm
            color: Tokens.colors.stageSurface
            ExampleScreen {
                anchors.fill: parent
                seedText: card.previewSeed
                kind: hashVariant
                radius: Tokens.radii.sm
            }
        }
        LayoutBox {
            layout: title
            RowLayout {
                id: title
                anchors.fill: parent
                spacing: Kit.rem(0.625)
                Eyes {
                    objectName: card.eyesId
                    elementId: card.eyesId
                    size: 2.25
                    mode: card.live ? EyesMode.Live : EyesMode.Open
                    stage: card.live
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 0
                    Text {
                        objectName: card.elementId + "-name"
                        Layout.fillWidth: true
                        text: card.roomName
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.9375)
                        font.weight: 600
                        color: card.live ? Tokens.colors.stageText : Tokens.colors.textPrimary
                    }
                    Text {
                        objectName: card.elementId + "-server"
                        Layout.fillWidth: true
                        text: card.serverName
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.75)
                        color: card.secondaryInk
                    }
                }
                Item {
                    objectName: card.liveId
                    visible: card.live
                    implicitWidth: badge.implicitWidth
                    implicitHeight: badge.implicitHeight
                    Accessible.name: card.liveText
                    LiveBadge { id: badge; label: card.liveText; stage: true }
                }
            }
        }
        LayoutBox {
            layout: actions
            RowLayout {
                id: actions
                anchors.fill: parent
                spacing: Kit.rem(0.625)
                Text {
                    objectName: card.peopleId
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: card.people
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.8125)
                    color: card.secondaryInk
                    Accessible.name: card.people
                }
                KitButton {
                    objectName: card.live ? "" : card.joinId
                    visible: !card.live
                    size: Kit.Small
                    style: card.isHere ? KitButton.Default : KitButton.Primary
                    text: card.joinLabel
                    onClicked: card.home.join_room(card.serverId, card.roomId)
                }
                Basic.AbstractButton {
                    id: stageJoin
                    objectName: card.live ? card.joinId : ""
                    visible: card.live
                    implicitHeight: Kit.rem(1.5)
                    implicitWidth: stageLabel.implicitWidth + 2 * Kit.rem(0.5)
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: card.joinLabel
                    onClicked: card.home.join_room(card.serverId, card.roomId)
                    background: Rectangle {
                        radius: Tokens.radii.sm
                        color: card.isHere ? (stageJoin.hovered ? Tokens.colors.stageControlActive : Tokens.colors.stageControl)
                                           : Tokens.colors.stageMark
                        FocusRings { visible: stageJoin.visualFocus; radius: parent.radius; surface: card.color }
                    }
                    contentItem: Text {
                        id: stageLabel
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: card.joinLabel
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.875)
                        font.weight: 500
                        color: card.isHere ? Tokens.colors.stageText : Tokens.colors.stageMarkPupil
                    }
                }
            }
        }
    }
}
