import QtQuick
import Tavix.Kit

// Stand-in for the mascot's eyes beside the wordmark: a square of `size` pixels with two lit
// pupils, until the mascot draws its own.
Item {
    id: eyes

    property real size: Kit.rem(1)

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: eyes.size * 0.22
        color: Tokens.colors.markShade
        Row {
            anchors.centerIn: parent
            spacing: eyes.size * 0.16
            Repeater {
                model: 2
                Rectangle {
                    width: eyes.size * 0.2
                    height: eyes.size * 0.38
                    radius: width * 0.3
                    color: Tokens.colors.stageMark
                }
            }
        }
    }
}
