import QtQuick
import Tavix.ExampleScreen
import Tavix.Room

// What a source looks like, by its TransmitSheet.PreviewKind: the backend's thumbnail, a made-up screen
// from the placeholder key, or nothing over the box's own colour.
Item {
    id: preview

    property int kind: TransmitSheet.NoPreview
    property url url
    property string key: ""
    property int style: 0
    property real radius: 0

    Image {
        anchors.fill: parent
        visible: preview.kind === TransmitSheet.ImageKind
        source: preview.kind === TransmitSheet.ImageKind ? preview.url : ""
        fillMode: Image.PreserveAspectCrop
        asynchronous: false
        cache: false
    }
    ExampleScreen {
        anchors.fill: parent
        visible: preview.kind === TransmitSheet.PlaceholderKind
        seedText: preview.key
        kind: preview.style
        radius: preview.radius
    }
}
