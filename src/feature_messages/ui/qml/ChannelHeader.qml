import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Messages

// The conversation's header: the channel's name and topic, the server's faces, and the buttons for the
// navigation (in a narrow window), the members panel and the search. The faces show only where they leave
// the name some room beside the buttons (a thread or the members open beside the conversation).
CenterHeader {
    id: header

    required property MessagesView view
    required property ServerPeople people
    readonly property real gap: Kit.rem(0.625)
    // What the header's margins, icon, gaps and buttons leave for the name, the topic and the faces.
    readonly property real roomBesideButtons: width - 2 * Kit.rem(1) - Kit.rem(1) - 4 * gap
        - membersButton.width - searchButton.width - gap
        - (navigation.visible ? navigation.width + gap : 0)

    icon: "icons/hash.svg"
    title: header.view.channelName
    subtitle: header.view.narrow ? "" : header.view.topic
    leadingShown: header.view.narrow
    leading: KitButton {
        id: navigation
        objectName: "open-navigation"
        size: Kit.Small
        style: KitButton.Quiet
        icon.source: "image://tavix/icons/panel-left.svg"
        tooltip: I18n.t("guilds.open_navigation", I18n.revision)
        onClicked: header.view.openNavigation()
    }

    Row {
        objectName: "member-faces"
        visible: !header.view.narrow && header.people.faces.length > 0
                 && header.roomBesideButtons - implicitWidth - header.gap >= Kit.rem(8)
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        spacing: -Kit.rem(0.375)
        Repeater {
            model: header.people.faces
            Rectangle {
                id: faceFrame
                required property var modelData
                width: face.width + 4
                height: face.height + 4
                radius: Kit.rem(0.45) + 2
                color: Tokens.colors.background
                Initials {
                    id: face
                    anchors.centerIn: parent
                    name: faceFrame.modelData.name
                    size: 1.5
                    branded: faceFrame.modelData.own
                }
            }
        }
    }
    KitButton {
        id: membersButton
        objectName: "open-members"
        size: Kit.Small
        style: KitButton.Quiet
        selected: header.view.shownPanel === SidePanel.Members
        icon.source: "image://tavix/icons/users.svg"
        tooltip: I18n.tArgs("messages.members.open", { server: header.people.serverName }, I18n.revision)
        onClicked: header.view.toggleMembers()
    }
    KitButton {
        id: searchButton
        objectName: "open-search"
        size: Kit.Small
        style: KitButton.Quiet
        icon.source: "image://tavix/icons/search.svg"
        tooltip: I18n.t("guilds.search", I18n.revision) + " " + PaletteShortcut.text
        onClicked: header.view.openPalette()
    }
}
