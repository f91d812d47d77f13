import QtQuick
import Tavix.Kit
import Tavix.Mascot

// The mascot: its bust, the two screen eyes and the antenna light. `size` is the edge in rem; `state` a
// `MascotState` (`MascotState.Asleep`); `countdown` the digit shown in the countdown state (-1 none); `blink` plays one
// blink for every new non-zero number. A `label` makes it an image with that accessible name.
MascotDrawing {
    id: mascot

    property real size: 2.5
    property alias state: mascot.mascotState
    property string label: ""

    width: Kit.rem(size)
    height: width

    Accessible.role: Accessible.Graphic
    Accessible.name: label
    Accessible.ignored: label === ""
}
