import QtQuick
import Tavix.ExampleScreen

// What a source looks like: the backend's thumbnail (kind 1), a made-up screen from the placeholder
// key (kind 2), or nothing (kind 0) over the box's own colour.
Item {
    id: preview

    property int kind: 0
    property url url
    property string key: ""
    property int style: 0
    property real radius: 0

    Image {
        anchors.fill: parent
        visible: preview.kind === 1
        source: preview.kind === 1 ? preview.url : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        cache: false
    }
    ExampleScreen {
        anchors.fill: parent
        visible: preview.kind === 2
        seedText: preview.key
        kind: preview.style
        radius: preview.radius
    }
}
