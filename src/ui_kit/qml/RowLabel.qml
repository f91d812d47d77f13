import QtQuick
import QtQuick.Layouts
import Tavix.Kit

// One line of a row layout that is as wide as its text where the row has room and is cut with an
// ellipsis where it has not, so that what follows it in the row stays there. It starts beside what
// precedes it, as the interface reads, whichever way its text runs.
Text {
    Layout.fillWidth: true
    Layout.minimumWidth: 0
    Layout.maximumWidth: Math.ceil(implicitWidth)
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft
    elide: Text.ElideRight
    maximumLineCount: 1
    font.family: Kit.fontFamily
}
