pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Tavix.Kit
import Tavix.Guilds
import Tavix.I18n

// The rail: what it shows comes from `rail`; what the person does goes back to it.
Rectangle {
    id: root

    required property RailView rail

    objectName: "rail"
    implicitWidth: Kit.rem(3.5)
    color: Tokens.colors.surface1

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Tokens.colors.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: Kit.rem(0.625)
        anchors.bottomMargin: Kit.rem(0.625)
        anchors.rightMargin: 1
        spacing: Kit.rem(0.5)

        RailButton {
            objectName: "rail-home"
            Layout.alignment: Qt.AlignHCenter
            label: I18n.t("guilds.home_hint", I18n.revision)
            selected: root.rail.homeSelected
            iconPath: "icons/house.svg"
            onClicked: root.rail.open_home()
        }
        Rectangle {
            visible: root.rail.showExtras
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: Kit.rem(1.5)
            Layout.preferredHeight: 1
            color: Tokens.colors.borderStrong
        }
        // Taller than its place (a short window, many servers), the list scrolls and follows the keys as the
        // kit's scrolling page does: the server Tab reaches is scrolled whole into view.
        KitScrollPage {
            id: flick
            objectName: "rail-servers"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            contentHeight: servers.implicitHeight

            Column {
                id: servers
                width: flick.width
                topPadding: Kit.rem(0.125)
                // Room for the last button's ring, which the list's edge would clip when scrolled to its end.
                bottomPadding: Kit.rem(0.25)
                spacing: Kit.rem(0.5)

                Repeater {
                    model: root.rail.servers
                    RailServerItem {
                        rail: root.rail
                        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    }
                }
                RailButton {
                    objectName: "rail-add"
                    visible: root.rail.showAddAndSearch
                    anchors.horizontalCenter: parent.horizontalCenter
                    label: root.rail.addLabel
                    themed: true
                    iconPath: "icons/plus.svg"
                }
            }
        }
        RailButton {
            objectName: "rail-search"
            visible: root.rail.showAddAndSearch
            Layout.alignment: Qt.AlignHCenter
            label: I18n.t("guilds.search", I18n.revision)
            tooltipText: label + " " + PaletteShortcut.text
            themed: true
            iconPath: "icons/search.svg"
            onClicked: root.rail.open_search()
        }
        RailButton {
            objectName: "rail-account"
            Layout.alignment: Qt.AlignHCenter
            label: I18n.t("guilds.account", I18n.revision)
            themed: true
            onClicked: root.rail.open_settings()
            Initials {
                anchors.centerIn: parent
                name: root.rail.accountText
                size: 1.875
                branded: true
            }
        }
    }
}
