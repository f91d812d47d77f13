import QtQuick
import Tavix.Guilds

// The wide window's column of channels in its light pane, made only while the window is wide.
LightPane {
    id: pane
    required property ColumnView column
    objectName: "column-light"

    GuildColumn { anchors.fill: parent; column: pane.column }
}
