// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Window
import QtQml.Models
import Tavix.Kit
import Tavix.I18n
import Tavix.Room

// The source picker, drawn in a dialog of the window from `view` (a TransmitSheet): what to stream,
// the sound and the quality, and the start or switch button. The keyboard starts on the sheet itself,
// so the digits and arrows pick at once; typing goes to the search field once it is clicked.
FocusScope {
    id: root

    property TransmitSheet view: null
    readonly property real windowWidth: Window.window ? Window.window.width : Kit.rem(56.25)
    readonly property real windowHeight: Window.window ? Window.window.height : Kit.rem(45)
    readonly property bool narrow: windowWidth < Kit.rem(56.25)
    readonly property real outerMargin: Kit.rem(1)
    readonly property real bodyWidth: width - 2 * Kit.rem(1)

    objectName: "transmit-sheet"
    // Never wider than the window: a narrow window keeps the sheet and its button on screen.
    width: Math.min(Kit.rem(56.25), windowWidth - 2 * outerMargin)
    // What the content asks for. While a search is typed the sheet keeps the height it had as the search
    // began, so that it stays still round the field being typed in as the cards it hides go.
    readonly property real contentFit: header.implicitHeight + Kit.rem(0.875) + Kit.rem(0.625)
                                       + body.contentHeight + footerBar.implicitHeight + 2
    readonly property bool searching: view !== null && view.hasQuery
    // Taken as the search begins, before the cards it hides are laid out again.
    property real heightBeforeSearch: 0
    onSearchingChanged: if (searching) heightBeforeSearch = contentFit
    height: Math.min(searching ? Math.max(contentFit, heightBeforeSearch) : contentFit,
                     windowHeight - 2 * outerMargin)
    focus: true
    Accessible.role: Accessible.Dialog
    Accessible.name: I18n.t("room.transmit.title", I18n.revision)
    Component.onCompleted: forceActiveFocus()
    // The digits and arrows pick a source; any other key goes on.
    function pick(event) {
        event.accepted = root.view !== null && root.view.key_down(event.key, event.modifiers, search.activeFocus)
    }
    Keys.onPressed: function(event) { root.pick(event) }

    Rectangle {
        anchors.fill: parent
        radius: Tokens.radii.lg
        color: Tokens.colors.surface2
        border.width: 1
        border.color: Tokens.colors.borderStrong
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 1
        spacing: 0

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.topMargin: Kit.rem(0.875)
            Layout.leftMargin: Kit.rem(1)
            Layout.rightMargin: Kit.rem(1)
            Layout.bottomMargin: Kit.rem(0.625)
            spacing: Kit.rem(0.75)

            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: I18n.t("room.transmit.title", I18n.revision)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Tokens.fonts.display
                font.pixelSize: Kit.rem(1.3125)
                font.weight: 700
                lineHeightMode: Text.FixedHeight
                lineHeight: font.pixelSize * 1.2
                color: Tokens.colors.textPrimary
            }
            KitTextField {
                id: search
                objectName: "transmit-search"
                Layout.preferredWidth: Kit.rem(15)
                leftPadding: Kit.rem(0.75) + Kit.rem(0.9375) + Kit.rem(0.5)
                text: root.view ? root.view.initialQuery : ""
                placeholderText: I18n.t("room.transmit.search", I18n.revision)
                Accessible.name: placeholderText
                onTextChanged: if (root.view) root.view.set_query(text)
                Keys.onReturnPressed: function(event) { if (root.view) root.view.confirm(); event.accepted = true }
                Keys.onEnterPressed: function(event) { if (root.view) root.view.confirm(); event.accepted = true }
                KitIcon {
                    x: Kit.rem(0.75)
                    anchors.verticalCenter: parent.verticalCenter
                    path: "icons/search.svg"
                    size: Kit.rem(0.9375)
                    color: Tokens.colors.textMuted
                }
            }
            KitButton {
                objectName: "transmit-close"
                style: KitButton.Quiet
                icon.source: "image://tavix/icons/x.svg"
                tooltip: I18n.t("room.transmit.close", I18n.revision)
                focusPolicy: Qt.TabFocus
                onClicked: if (root.view) root.view.cancel()
            }
        }

        // Taller than its place in a short window: the card that takes the keys is scrolled into sight.
        KitScrollPage {
            id: body
            objectName: "transmit-body"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            contentHeight: bodyColumn.implicitHeight + Kit.rem(0.25) + Kit.rem(0.875)
            Accessible.role: Accessible.Pane
            Accessible.name: I18n.t("room.transmit.title", I18n.revision)
            // The arrows pick a source even while the body holds the keys itself (after a press on its
            // empty part); only with no source listed do they scroll it.
            Keys.onUpPressed: function(event) { root.pick(event) }
            Keys.onDownPressed: function(event) { root.pick(event) }

            ColumnLayout {
                id: bodyColumn
                x: Kit.rem(1)
                y: Kit.rem(0.25)
                width: root.bodyWidth
                spacing: Kit.rem(0.875)

                // "Continue with" and the displays; neither shows while a query is typed. The cards' counts
                // are their Repeaters': to QML a card model is a QAbstractItemModel, which has none.
                GridLayout {
                    id: topRow
                    visible: root.view !== null && !root.view.hasQuery
                    readonly property bool withContinue: root.view !== null && continueCards.count > 0
                    readonly property real gap: Kit.rem(1)
                    Layout.fillWidth: true
                    columns: root.narrow ? 1 : 2
                    columnSpacing: gap
                    rowSpacing: gap

                    ColumnLayout {
                        id: continueSection
                        objectName: "transmit-continue-section"
                        readonly property real sectionWidth: root.narrow ? root.bodyWidth : (root.bodyWidth - topRow.gap) * 0.55
                        visible: topRow.withContinue
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: sectionWidth
                        spacing: Kit.rem(0.5)
                        SectionLabel { label: I18n.t("room.transmit.continue", I18n.revision) }
                        Repeater {
                            id: continueCards
                            model: root.view ? root.view.continueCard : null
                            delegate: ContinueCard {
                                Layout.fillWidth: true
                                givenWidth: continueSection.sectionWidth
                                narrow: root.narrow
                                onClicked: root.view.select_continue()
                                onChosen: root.view.stream_continue()
                            }
                        }
                    }
                    ColumnLayout {
                        id: displays
                        objectName: "transmit-displays"
                        readonly property real cardsWidth: root.narrow || !topRow.withContinue
                                                           ? root.bodyWidth
                                                           : (root.bodyWidth - topRow.gap) * 0.45
                        readonly property real gap: Kit.rem(0.5)
                        readonly property int count: root.view ? displayCards.count : 0
                        Layout.alignment: Qt.AlignTop
                        Layout.preferredWidth: cardsWidth
                        spacing: Kit.rem(0.5)
                        SectionLabel { label: I18n.t("room.transmit.displays", I18n.revision) }
                        GridLayout {
                            Layout.fillWidth: true
                            columns: root.narrow ? 1 : Math.max(1, displays.count)
                            columnSpacing: displays.gap
                            rowSpacing: displays.gap
                            Repeater {
                                id: displayCards
                                model: root.view ? root.view.displays : null
                                delegate: SourceCard {
                                    required property bool main
                                    narrow: root.narrow
                                    Layout.alignment: Qt.AlignBottom
                                    givenWidth: root.narrow
                                        ? displays.cardsWidth
                                        : (displays.cardsWidth - (displays.count - 1) * displays.gap)
                                          * (main ? 4 : 3) / root.view.displayWeight
                                    Layout.preferredWidth: givenWidth
                                    onClicked: root.view.select(sourceId)
                                    onChosen: root.view.stream(sourceId)
                                }
                            }
                        }
                    }
                }

                ColumnLayout {
                    id: windows
                    objectName: "transmit-windows"
                    readonly property real gap: root.narrow ? Kit.rem(0.5) : Kit.rem(0.625)
                    Layout.fillWidth: true
                    spacing: Kit.rem(0.5)
                    SectionLabel { label: I18n.t("room.transmit.windows", I18n.revision) }
                    Text {
                        objectName: "transmit-no-window"
                        visible: root.view !== null && windowCards.count === 0
                        text: I18n.t("room.transmit.no_window", I18n.revision)
                        textFormat: Text.PlainText
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.875)
                        color: Tokens.colors.textSecondary
                    }
                    GridLayout {
                        Layout.fillWidth: true
                        columns: root.narrow ? 1 : 5
                        columnSpacing: windows.gap
                        rowSpacing: windows.gap
                        Repeater {
                            id: windowCards
                            model: root.view ? root.view.windows : null
                            delegate: SourceCard {
                                narrow: root.narrow
                                Layout.alignment: Qt.AlignTop
                                givenWidth: root.narrow ? root.bodyWidth : (root.bodyWidth - 4 * windows.gap) / 5
                                Layout.preferredWidth: givenWidth
                                onClicked: root.view.select(sourceId)
                                onChosen: root.view.stream(sourceId)
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            id: footerBar
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 2 * Kit.rem(0.625)
            color: Tokens.colors.surface1
            radius: Tokens.radii.lg
            // Square top corners under the body, round ones at the dialog's foot.
            Rectangle { width: parent.width; height: parent.radius; color: parent.color }
            Rectangle { width: parent.width; height: 1; color: Tokens.colors.border }

            RowLayout {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: Kit.rem(1)
                anchors.rightMargin: Kit.rem(1)
                anchors.verticalCenter: parent.verticalCenter
                spacing: Kit.rem(0.875)

                KitSwitch {
                    id: sound
                    objectName: "transmit-sound"
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: implicitWidth
                    Layout.fillWidth: true
                    text: root.view ? root.view.soundLabel : ""
                    checked: root.view !== null && root.view.shareSound
                    focusPolicy: Qt.TabFocus
                    onToggled: if (root.view) root.view.set_share_sound(checked)
                }
                KitButton {
                    id: quality
                    objectName: "transmit-quality"
                    Layout.minimumWidth: 0
                    Layout.maximumWidth: implicitWidth
                    Layout.fillWidth: true
                    icon.source: "image://tavix/icons/sliders-horizontal.svg"
                    text: root.view ? root.view.qualityLabel : ""
                    // None while the menu is open: it would lie over the menu's last entry.
                    tooltip: qualityMenu.visible ? "" : I18n.t("room.transmit.quality", I18n.revision)
                    focusPolicy: Qt.TabFocus
                    onClicked: qualityMenu.openBeside(quality)
                    KitMenu {
                        id: qualityMenu
                        objectName: "transmit-quality-menu"
                        Instantiator {
                            model: root.view ? root.view.qualityItems : []
                            delegate: KitMenuItem {
                                required property var modelData
                                objectName: "transmit-quality-" + modelData.id
                                text: modelData.label
                                checkable: true
                                checked: modelData.checked
                                // Closed first: the pick rebuilds the entries, this one too, before
                                // the menu would see it chosen.
                                onTriggered: {
                                    const id = modelData.id
                                    qualityMenu.close()
                                    root.view.select_quality(id)
                                }
                            }
                            onObjectAdded: function(index, object) { qualityMenu.insertItem(index, object) }
                            onObjectRemoved: function(index, object) { qualityMenu.removeItem(object) }
                        }
                    }
                }
                Row {
                    objectName: "transmit-hidden"
                    visible: !root.narrow && root.view !== null && root.view.showHidden
                    // What is left: its text is as wide as the row, so the row's own width would come back
                    // as what it asks for and squeeze the buttons beside it.
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: 0
                    Layout.fillWidth: true
                    spacing: Kit.rem(0.375)
                    clip: true
                    KitIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        path: "icons/eye-off.svg"
                        size: Kit.rem(0.875)
                        color: Tokens.colors.textSecondary
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(0, parent.width - Kit.rem(0.875) - parent.spacing)
                        text: I18n.t("room.transmit.hidden", I18n.revision)
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.family: Kit.fontFamily
                        font.pixelSize: Kit.rem(0.75)
                        color: Tokens.colors.textSecondary
                    }
                }
                Item { Layout.fillWidth: true; visible: root.narrow || !root.view || !root.view.showHidden }
                KitButton {
                    id: confirm
                    objectName: "transmit-confirm"
                    style: KitButton.Primary
                    icon.source: "image://tavix/icons/monitor-up.svg"
                    text: root.view && root.view.overLive ? I18n.t("room.transmit.switch", I18n.revision)
                                                          : I18n.t("room.transmit.start", I18n.revision)
                    focusPolicy: Qt.TabFocus
                    onClicked: if (root.view) root.view.confirm()
                }
            }
        }
    }
}
