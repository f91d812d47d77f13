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

    // A list view: only the rows in sight (and a screen's margin) are made, however many members.
    ListView {
        id: list
        objectName: "members-scroll"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 0
        clip: true
        topMargin: Kit.rem(0.5)
        bottomMargin: Kit.rem(1)
        boundsBehavior: Flickable.StopAtBounds
        // No current row: the view would otherwise keep the first one made.
        currentIndex: -1
        model: panel.people.members
        Basic.ScrollBar.vertical: KitScrollBar {}

        // A section's heading or a member's row, each made by a Repeater of one: a Loader cannot make a
        // bound component.
        delegate: Item {
            id: line
            required property string key
            required property bool section
            required property string label
            required property string name
            required property bool own
            required property string room
            required property bool live
            x: Kit.rem(0.5)
            width: list.width - 2 * Kit.rem(0.5)
            implicitHeight: childrenRect.height

            Repeater {
                model: line.section ? 1 : 0
                Item {
                    objectName: "section-" + line.key
                    width: line.width
                    implicitHeight: Kit.rem(1.75) + Kit.rem(0.375)
                    SectionLabel {
                        x: Kit.rem(0.5)
                        y: Kit.rem(0.375)
                        height: Kit.rem(1.75)
                        verticalAlignment: Text.AlignVCenter
                        label: I18n.t(line.key, I18n.revision)
                    }
                }
            }
            Repeater {
                model: line.section ? 0 : 1
                RowLayout {
                    objectName: line.key
                    width: line.width
                    implicitHeight: Kit.rem(2.5)
                    spacing: Kit.rem(0.625)
                    Initials {
                        objectName: "member-avatar"
                        Layout.leftMargin: Kit.rem(0.5)
                        name: line.name
                        size: 1.75
                        branded: line.own
                    }
                    Text {
                        objectName: "member-label"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: line.label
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
                        visible: line.live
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
                        visible: line.room !== ""
                        Layout.rightMargin: Kit.rem(0.5)
                        text: line.room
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
