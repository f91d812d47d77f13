import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// The frame both side panels share: 340 px wide (never wider than what holds it), on `surface-1`, with
// a rule on its left. The caller gives the element id and the content.
Rectangle {
    id: frame

    default property alias content: column.data

    color: Tokens.colors.surface1

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0
    }
    Rectangle {
        width: 1
        height: parent.height
        color: Tokens.colors.border
    }
}
