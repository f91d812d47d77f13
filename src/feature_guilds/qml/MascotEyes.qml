import QtQuick
import Tavix.Kit

// Stand-in for the mascot's screen eyes until the mascot draws its own. `size` is the width in rem;
// `mode` 0 is the resting look, 1 the look for nobody in a room, 4 the live look. Every new non-zero
// `opening` plays the opening once: each eye rises and appears over 520 ms, the second 90 ms later.
Item {
    id: eyes

    property real size: 1
    property int mode: 0
    property double opening: 0
    property bool stage: false

    width: Kit.rem(size)
    height: Kit.rem(size * 0.62)

    Rectangle {
        anchors.fill: parent
        radius: height * 0.32
        color: eyes.stage ? Tokens.colors.stageSurface : Tokens.colors.markShade
    }
    Row {
        anchors.centerIn: parent
        spacing: eyes.width * 0.16
        Repeater {
            model: 2
            Rectangle {
                id: eye
                required property int index
                width: eyes.width * 0.17
                height: eyes.height * (eyes.mode === 1 ? 0.2 : 0.56)
                radius: width * 0.35
                color: eyes.mode === 4 ? Tokens.colors.live : Tokens.colors.stageMark
                transform: Translate { id: rise }

                SequentialAnimation {
                    id: open
                    PropertyAction { target: eye; property: "opacity"; value: 0 }
                    PauseAnimation { duration: eye.index * 90 }
                    ParallelAnimation {
                        NumberAnimation { target: rise; property: "y"; from: eyes.height * 0.3; to: 0; duration: 520; easing.type: Easing.OutExpo }
                        NumberAnimation { target: eye; property: "opacity"; from: 0; to: 1; duration: 520 }
                    }
                }
                Connections {
                    target: eyes
                    function onOpeningChanged() { if (eyes.opening !== 0) open.restart() }
                }
            }
        }
    }
}
