pragma ComponentBehavior: Bound
import QtQuick
import Tavix.Kit

// The mascot's two screen eyes without the bust: each a rounded screen with a square pupil under an
// upper lid. `size` is the square box's edge in rem; `mode` an `EyesMode` (Open, Closed, Search, Drowsy,
// Live, Pulse, Downcast). Every new non-zero `blink` or `opening` plays it once.
Item {
    id: eyes

    property string elementId: ""
    property real size: 1
    property int mode: EyesMode.Open
    property real gazeX: 0
    property real gazeY: 0
    property bool stage: false
    property bool large: false
    property double blink: 0
    property double opening: 0
    property string label: ""

    readonly property real unit: width / 64
    readonly property EyesController controller: EyesController {
        elementId: eyes.elementId
        size: eyes.size
        mode: eyes.mode
        gazeX: eyes.gazeX
        gazeY: eyes.gazeY
        stage: eyes.stage
        large: eyes.large
        blink: eyes.blink
        opening: eyes.opening
    }

    width: Kit.rem(size)
    height: width

    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.ignored: label === ""

    Row {
        anchors.centerIn: parent
        spacing: eyes.controller.gap * eyes.unit

        Repeater {
            model: 2

            Item {
                id: eye
                required property int index
                readonly property real squash: index === 0 ? eyes.controller.squash0 : eyes.controller.squash1
                readonly property real screenHeight: eyes.controller.eyeHeight * squash * eyes.unit

                objectName: "screen-" + index
                width: eyes.controller.eyeWidth * eyes.unit
                height: screenHeight
                anchors.verticalCenter: parent?.verticalCenter  // null once the Repeater lets the eye go
                opacity: index === 0 ? eyes.controller.opacity0 : eyes.controller.opacity1

                Rectangle {
                    objectName: "fill"
                    anchors.fill: parent
                    radius: eyes.controller.eyeRadius * eyes.unit
                    color: eyes.controller.screenColor
                }
                Rectangle {
                    objectName: "pupil-" + eye.index
                    x: (eye.index === 0 ? eyes.controller.pupilX0 : eyes.controller.pupilX1) * eyes.unit
                    y: eyes.controller.pupilTop * eye.squash * eyes.unit
                    width: eyes.controller.pupilSize * eyes.unit
                    height: eyes.controller.pupilSize * eye.squash * eyes.unit
                    radius: eyes.controller.pupilRadius * eyes.unit
                    color: eyes.controller.pupilColor
                    opacity: eyes.controller.pupilAlpha
                }
                Item {
                    objectName: "lid-" + eye.index
                    visible: eyes.controller.lid > 0
                    width: parent.width
                    height: eyes.controller.lid * eye.screenHeight
                    clip: true
                    Rectangle {
                        width: eye.width
                        height: eye.screenHeight
                        radius: eyes.controller.eyeRadius * eyes.unit
                        color: eyes.controller.lidColor
                    }
                }
            }
        }
    }
}
