import QtQuick
import Tavix.Kit

// The mascot's eyes beside the wordmark. `size` is the eyes' edge in rem; in the wordmark's units
// the eyes are 1400 high, stand 260 away and the wordmark is 2092 by 758. `elementId` names the eyes.
Row {
    id: lockup

    property string elementId: "lockup"
    property real size: 1
    readonly property real k: size / 1400

    spacing: Kit.rem(260 * k)

    Eyes {
        objectName: lockup.elementId
        elementId: lockup.elementId
        anchors.verticalCenter: parent.verticalCenter
        size: lockup.size
        large: true
    }
    KitIcon {
        objectName: lockup.elementId + "-wordmark"
        anchors.verticalCenter: parent.verticalCenter
        path: "brand/tavix-wordmark.svg"
        color: Tokens.colors.wordmark
        width: Kit.rem(2092 * lockup.k)
        height: Kit.rem(758 * lockup.k)
        sourceSize.width: width
        sourceSize.height: height
        Accessible.name: "Tavix"
    }
}
