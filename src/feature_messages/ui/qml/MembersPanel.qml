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

        // What every row shares, worked out once for the list rather than in each row.
        readonly property real inset: Kit.rem(0.5)
        readonly property real gap: Kit.rem(0.625)
        readonly property real personHeight: Kit.rem(1.75)  // the avatar's
        readonly property real sectionTop: Kit.rem(0.375)
        readonly property real sectionHeight: Kit.rem(1.75)
        readonly property string liveLabel: I18n.t("guilds.live", I18n.revision)

        // A section's heading or a member's row as one item with plain parts, placed by hand: a row made
        // as it scrolls into sight makes no inner layout or Repeater, and lays each text out once. Only
        // the live badge, which few rows show, is made where it shows.
        delegate: Item {
            id: line
            required property string key
            required property bool section
            required property string label
            required property string name
            required property bool own
            required property string room
            required property bool live
            objectName: section ? "section-" + key : key
            x: list.inset
            width: list.width - 2 * list.inset
            height: section ? list.sectionTop + list.sectionHeight : list.personHeight
            // From the right: the room's name, then the live badge, each a gap after what comes before.
            readonly property real liveEnd: roomName.visible ? roomName.x - list.gap : width
            property real liveWidth: 0  // the badge's, with its inset and gap, while it shows
            readonly property real labelEnd: liveWidth > 0 ? liveEnd - liveWidth
                                                           : roomName.visible ? roomName.x - list.gap : width

            SectionLabel {
                visible: line.section
                x: list.inset
                y: list.sectionTop
                height: list.sectionHeight
                verticalAlignment: Text.AlignVCenter
                label: line.section ? I18n.t(line.key, I18n.revision) : ""
            }
            Initials {
                id: avatar
                objectName: "member-avatar"
                visible: !line.section
                x: list.inset
                anchors.verticalCenter: parent.verticalCenter
                name: line.name
                size: 1.75
                branded: line.own
            }
            Text {
                objectName: "member-label"
                visible: !line.section
                x: avatar.x + avatar.width + list.gap
                // On whole pixels, as a layout would place it.
                y: Math.round((line.height - height) / 2)
                width: Math.max(0, line.labelEnd - x)
                text: line.label
                textFormat: Text.PlainText
                // Beside the avatar, as the interface reads: a right-to-left name would otherwise stand at
                // the far edge.
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                elide: Text.ElideRight
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.875)
                color: Tokens.colors.textPrimary
            }
            Text {
                id: roomName
                objectName: "member-room"
                visible: line.room !== ""
                x: Math.round(line.width - list.inset - width)
                y: Math.round((line.height - height) / 2)
                // Its own width, up to half of what the avatar leaves, cut there: a long room name leaves
                // the person's name in sight.
                width: Math.min(Math.ceil(implicitWidth),
                                (line.width - avatar.x - avatar.width - list.gap - list.inset) / 2)
                text: line.room
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                maximumLineCount: 1
                elide: Text.ElideRight
                font.family: Kit.fontFamily
                font.pixelSize: Kit.rem(0.75)
                color: Tokens.colors.textSecondary
            }
            Repeater {
                model: line.live ? 1 : 0
                LiveBadge {
                    id: badge
                    objectName: "live"
                    x: Math.round(line.liveEnd - list.inset - width)
                    anchors.verticalCenter: parent?.verticalCenter
                    label: list.liveLabel
                    // The label ends before it; gone with the badge, the label reaches the room again.
                    Binding {
                        target: line
                        property: "liveWidth"
                        value: badge.width + list.inset + list.gap
                    }
                }
            }
        }
    }
}
