pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit
import Tavix.I18n
import Tavix.Settings

// The settings page: the header above one form field per section, in the order of `view.sections`,
// in a column at most 40 rem wide. The scroll position lives in the view, so a page drawn anew (back
// on the page, or after a language switch) opens where it was left. The focused field is kept in view.
KitScrollPage {
    id: root

    required property SettingsView view
    property bool restored: false

    objectName: "settings"
    contentHeight: column.implicitHeight

    Component.onCompleted: {
        contentY = view.scrollY
        restored = true
    }
    onContentYChanged: if (restored) view.scrollY = contentY

    // Behind the scrolled content, so the page reads in either theme wherever it is placed.
    Rectangle {
        parent: root
        z: -1
        anchors.fill: parent
        color: Kit.colors["background"]
    }

    Column {
        id: column
        width: Math.min(root.width, Kit.rem(40))
        padding: Kit.rem(1.5)
        spacing: Kit.rem(1.5)

        PageHeader {
            objectName: "settings-header"
            width: column.width - column.leftPadding - column.rightPadding
            title: I18n.t("settings.title", I18n.revision)
            caption: I18n.t("settings.description", I18n.revision)
        }

        Column {
            objectName: "settings-form"
            width: column.width - column.leftPadding - column.rightPadding
            spacing: Kit.rem(1.5)

            Repeater {
                model: root.view.sections
                SettingsField {
                    required property SettingsSectionEntry modelData
                    width: parent.width
                    section: modelData
                    view: root.view
                }
            }
        }
    }
}
