import QtQuick
import Tavix.Kit

// Stand-in for the mascot's bust until the mascot draws its own: the bust picture of `variant` (the
// plain bust without one), dimmed while `asleep`. `size` is the edge in rem.
Item {
    id: bust

    property real size: 2.5
    property bool asleep: false
    property string variant: ""
    readonly property string plain: "image://tavix/mascot/tavix-robo-busto.webp"

    width: Kit.rem(size)
    height: width

    Image {
        anchors.fill: parent
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
        opacity: bust.asleep ? 0.55 : 1
        source: bust.variant === "" ? bust.plain : "image://tavix/mascot/tavix-robo-busto-" + bust.variant + ".webp"
        onStatusChanged: if (status === Image.Error) source = bust.plain
    }
}
