import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit
import Tavix.I18n
import Tavix.Performance

// The performance page: this process's memory, CPU use and uptime, then the scroll test. Everything it shows
// comes from `view`; the button asks it for a test.
Rectangle {
    id: root

    required property PerformanceView view

    color: Tokens.colors.background

    Flickable {
        id: scroller
        objectName: "performance"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: page.height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        Basic.ScrollBar.vertical: KitScrollBar {}

        Column {
            id: page
            readonly property real inner: width - 2 * Kit.rem(1.5)
            width: Math.min(scroller.width, Kit.rem(56))
            padding: Kit.rem(1.5)
            spacing: Kit.rem(1.5)

            PageHeader {
                width: page.inner
                title: I18n.t("performance.title", I18n.revision)
                caption: I18n.t("performance.description", I18n.revision)
            }

            Flow {
                id: cards
                // As many cards of at least 10 rem as fit in a row, sharing it evenly.
                readonly property real gap: Kit.rem(1)
                readonly property int perRow: Math.max(1, Math.min(4, Math.floor((width + gap) / (Kit.rem(10) + gap))))
                readonly property real cardWidth: (width - (perRow - 1) * gap) / perRow
                readonly property real cardHeight: Math.max(privateCard.implicitHeight, residentCard.implicitHeight,
                                                            cpuCard.implicitHeight, uptimeCard.implicitHeight)
                width: page.inner
                spacing: gap

                StatCard {
                    id: privateCard
                    objectName: "private-memory"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    label: I18n.t("performance.private_memory", I18n.revision)
                    value: root.view.privateMemory
                    hint: I18n.t("performance.private_memory_detail", I18n.revision)
                }
                StatCard {
                    id: residentCard
                    objectName: "resident-memory"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    label: I18n.t("performance.resident_memory", I18n.revision)
                    value: root.view.residentMemory
                    hint: I18n.t("performance.resident_memory_detail", I18n.revision)
                }
                StatCard {
                    id: cpuCard
                    objectName: "cpu"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    label: I18n.t("performance.cpu", I18n.revision)
                    value: root.view.cpu
                    hint: I18n.t("performance.cpu_detail", I18n.revision)
                }
                StatCard {
                    id: uptimeCard
                    objectName: "uptime"
                    width: cards.cardWidth
                    height: cards.cardHeight
                    label: I18n.t("performance.uptime", I18n.revision)
                    value: root.view.uptime
                }
            }

            Column {
                width: page.inner
                spacing: Kit.rem(0.75)

                Text {
                    text: I18n.t("performance.scroll_test.title", I18n.revision)
                    textFormat: Text.PlainText
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.fontSize
                    font.weight: 600
                    color: Kit.colors["foreground"]
                }
                Caption {
                    width: parent.width
                    text: root.view.scrollTestDescription
                }
                Row {
                    KitButton {
                        objectName: "run-scroll-test"
                        anchors.verticalCenter: parent.verticalCenter
                        style: KitButton.Primary
                        text: root.view.scrollTestRunning ? I18n.t("performance.scroll_test.running", I18n.revision)
                                                          : I18n.t("performance.scroll_test.run", I18n.revision)
                        enabled: !root.view.scrollTestRunning
                        busy: root.view.scrollTestRunning
                        onClicked: root.view.runScrollTest()
                    }
                }
                Text {
                    objectName: "scroll-test-result"
                    width: parent.width
                    text: root.view.scrollTestResult
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Kit.fontFamily
                    font.pixelSize: Kit.rem(0.875)
                    color: Kit.colors["foreground"]
                }
            }

            Caption {
                width: page.inner
                text: I18n.t("performance.hud_hint", I18n.revision)
            }
        }
    }
}
