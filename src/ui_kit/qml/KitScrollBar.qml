import QtQuick
import QtQuick.Controls.Basic as Basic
import Tavix.Kit

// The kit's scroll bar: a thumb in the muted text colour (the primary one under the pointer and while
// dragged), never shorter than `shortest` however long the content. It shows while the view moves or the
// pointer is over it, and fades out at rest.
Basic.ScrollBar {
    id: control

    readonly property real shortest: Kit.rem(2)
    readonly property real length: orientation === Qt.Horizontal ? availableWidth : availableHeight

    hoverEnabled: true
    minimumSize: length > 0 ? Math.min(1, shortest / length) : 0

    contentItem: Rectangle {
        implicitWidth: control.interactive ? Kit.rem(0.5) : 2
        implicitHeight: control.interactive ? Kit.rem(0.5) : 2
        radius: Math.min(width, height) / 2
        // 3:1 and more against any surface a list lies on, in both themes, whenever it shows: a thumb in
        // the border's colour was hard to find while the list moved.
        color: control.pressed || control.hovered ? Tokens.colors.textPrimary : Tokens.colors.textMuted
        opacity: 0

        states: State {
            name: "active"
            when: control.policy === Basic.ScrollBar.AlwaysOn || (control.active && control.size < 1)
            PropertyChanges { control.contentItem.opacity: 1 }
        }
        transitions: Transition {
            from: "active"
            SequentialAnimation {
                PauseAnimation { duration: 450 }
                NumberAnimation { target: control.contentItem; duration: 200; property: "opacity"; to: 0 }
            }
        }
    }

    background: Rectangle {
        color: Kit.colors["scrollbar.background"]
    }
}
