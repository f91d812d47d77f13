pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages
import QtQuick.Controls.Basic as Basic

// The open server's people beside the conversation: who is in a room now, then the other members.
PanelFrame {
    id: panel

    required property MessagesView view
    required property ServerPeople people

    objectName: "members"

    CenterHeader {
        Layout.fillWidth: true
        icon: "icons/users.svg"
        title: I18n.t("messages.members.title", I18n.revision)
        CloseSideButton {
            view: panel.view
            tooltip: I18n.t("messages.members.close", I18n.revision)
        }
    }

    Flickable {
        id: scroll
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 0
        clip: true
        contentWidth: width
        contentHeight: list.implicitHeight + Kit.rem(0.5) + Kit.rem(1)
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: Basic.ScrollBar {}

        Column {
            id: list
            objectName: "members-scroll"
            x: Kit.rem(0.5)
            y: Kit.rem(0.5)
            width: scroll.width - 2 * Kit.rem(0.5)

            // A section's heading or a member's row, each made by a Repeater of one: a Loader cannot make a
            // bound component.
            Repeater {
                model: panel.people.members
                delegate: Item {
                    id: line
                    required property var modelData
                    width: list.width
                    implicitHeight: childrenRect.height

                    Repeater {
                        model: line.modelData.section ? 1 : 0
                        Item {
                            objectName: "section-" + line.modelData.lineId
                            width: line.width
                            implicitHeight: Kit.rem(1.75) + Kit.rem(0.375)
                            SectionLabel {
                                x: Kit.rem(0.5)
                                y: Kit.rem(0.375)
                                height: Kit.rem(1.75)
                                verticalAlignment: Text.AlignVCenter
                                label: I18n.t(line.modelData.lineId, I18n.revision)
                            }
                        }
                    }
                    Repeater {
                        model: line.modelData.section ? 0 : 1
                        RowLayout {
                            objectName: line.modelData.lineId
                            width: line.width
                            implicitHeight: Kit.rem(2.5)
                            spacing: Kit.rem(0.625)
                            Initials {
                                objectName: "member-avatar"
                                Layout.leftMargin: Kit.rem(0.5)
                                name: line.modelData.name
                                size: 1.75
                                branded: line.modelData.own
                            }
                            Text {
                                objectName: "member-label"
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                text: line.modelData.label
                                textFormat: Text.PlainText
                                // Beside the avatar, as the interface reads: a right-to-left name would
                                // otherwise stand at the far edge.
                                horizontalAlignment: Text.AlignLeft
                                maximumLineCount: 1
                                elide: Text.ElideRight
                                font.family: Kit.fontFamily
                                font.pixelSize: Kit.rem(0.875)
                                color: Tokens.colors.textPrimary
                            }
                            Item {
                                objectName: "live"
                                visible: line.modelData.live
                                Layout.rightMargin: Kit.rem(0.5)
                                implicitWidth: badge.implicitWidth
                                implicitHeight: badge.implicitHeight
                                LiveBadge {
                                    id: badge
                                    label: I18n.t("guilds.live", I18n.revision)
                                }
                            }
                            Text {
                                objectName: "member-room"
                                visible: line.modelData.room !== ""
                                Layout.rightMargin: Kit.rem(0.5)
                                text: line.modelData.room
                                textFormat: Text.PlainText
                                font.family: Kit.fontFamily
                                font.pixelSize: Kit.rem(0.75)
                                color: Tokens.colors.textSecondary
                            }
                        }
                    }
                }
            }
        }
    }
}
