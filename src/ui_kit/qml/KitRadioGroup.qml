pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// Radio items in a column; exactly the item at `selectedIndex` is checked. A pick only asks: the group
// shows what its owner sets `selectedIndex` to. The caller gives the element id as `objectName`; item i
// is named objectName + "-" + i. The arrow keys pick the neighbouring item, wrapping at either end.
FocusScope {
    id: group

    property list<string> items: []
    property int selectedIndex: -1
    // The item the ring marks while the group has the keys: the selected one, else the first.
    readonly property int currentIndex: selectedIndex >= 0 && selectedIndex < items.length ? selectedIndex : 0
    // Set by a click, so that a pointer's focus draws no ring; a key brings it back.
    property bool pointerFocus: false
    signal picked(int index)

    function pickStep(step) {
        group.pointerFocus = false
        const count = group.items.length
        if (count === 0) return
        const from = group.selectedIndex >= 0 && group.selectedIndex < count ? group.selectedIndex : (step > 0 ? -1 : 0)
        group.picked((from + step + count) % count)
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Grouping

    onActiveFocusChanged: if (!activeFocus) pointerFocus = false
    Keys.onPressed: function(event) { group.pointerFocus = false; event.accepted = false }
    Keys.onUpPressed: pickStep(-1)
    Keys.onLeftPressed: pickStep(-1)
    Keys.onDownPressed: pickStep(1)
    Keys.onRightPressed: pickStep(1)

    Column {
        id: column
        spacing: Kit.rem(0.5)

        Repeater {
            model: group.items

            Basic.AbstractButton {
                id: item

                required property int index
                required property string modelData
                readonly property bool selected: index === group.selectedIndex

                objectName: group.objectName + "-" + index
                text: modelData
                checkable: false
                checked: selected
                focusPolicy: Qt.NoFocus
                hoverEnabled: true
                padding: 0
                spacing: Kit.rem(0.5)
                font.family: Kit.fontFamily
                font.pixelSize: Kit.textSize(Kit.Medium)
                Accessible.role: Accessible.RadioButton
                Accessible.name: text
                Accessible.checkable: true
                Accessible.checked: selected
                onClicked: {
                    group.pointerFocus = true
                    group.forceActiveFocus(Qt.MouseFocusReason)
                    group.picked(index)
                }

                indicator: Rectangle {
                    implicitWidth: Kit.rem(1)
                    implicitHeight: Kit.rem(1)
                    x: item.leftPadding
                    anchors.verticalCenter: parent.verticalCenter
                    radius: width / 2
                    color: Kit.colors["background"]
                    border.width: 1
                    // Not the input border: on the page's background it is all but invisible (1.2:1 in the
                    // light theme), and the outline is all an unselected item shows.
                    border.color: item.selected ? Kit.colors["primary.background"] : Kit.colors["muted.foreground"]

                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width / 2
                        height: width
                        radius: width / 2
                        visible: item.selected
                        color: Kit.colors["primary.background"]
                    }
                }

                FocusRings {
                    objectName: item.objectName + "-ring"
                    visible: group.activeFocus && !group.pointerFocus && item.index === group.currentIndex
                    radius: Kit.radius / 2
                }

                contentItem: Text {
                    leftPadding: item.indicator.width + item.spacing
                    verticalAlignment: Text.AlignVCenter
                    text: item.text
                    textFormat: Text.PlainText
                    font: item.font
                    color: Kit.colors["foreground"]
                }
            }
        }
    }
}
