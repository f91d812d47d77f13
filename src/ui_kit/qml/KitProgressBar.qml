import QtQuick
import Tavix.Kit
import QtQuick.Controls.Basic as Basic

// A thin progress track; indeterminate shows a moving segment.
Basic.ProgressBar {
    id: control

    implicitHeight: Kit.rem(0.5)
    implicitWidth: Kit.rem(12)

    background: Rectangle {
        radius: height / 2
        color: Kit.colors["muted.background"]
    }

    contentItem: Item {
        clip: true
        Rectangle {
            height: parent.height
            width: control.indeterminate ? parent.width / 3 : control.visualPosition * parent.width
            radius: height / 2
            color: Kit.colors["progress.bar.background"]
            XAnimator on x {
                running: control.indeterminate && control.visible
                from: -control.width / 3
                to: control.width
                duration: 1200
                loops: Animation.Infinite
            }
        }
    }
}
