// Delegates read this file's ids, so they are bound to the context they are made in.
pragma ComponentBehavior: Bound

import QtQuick
import Tavix.Dialogs

// Draws a window's dialog stack over everything else: each entry dims what lies below it and
// shows its component, handed the entry's view-model as `view`. A press on the dimming or
// escape inside the dialog cancels the topmost entry (its cancel action, else it closes); enter
// runs its confirm action when it has one. The topmost entry holds the keys: Tab goes round its own
// controls, and the window behind gets none. The dimming takes the hover too, so nothing behind it stays
// hovered (nor keeps its tooltip drawn over the dialog).
Item {
    id: host
    required property DialogStack stack
    property color scrim: "#000000"

    anchors.fill: parent
    visible: stack !== null && stack.count > 0
    z: 1000

    Repeater {
        model: host.stack
        delegate: FocusScope {
            id: entry
            required property QtObject view
            required property url source
            required property int index
            anchors.fill: parent
            focus: index === host.stack.count - 1
            Keys.onEscapePressed: host.stack.cancel_top()
            Keys.onReturnPressed: function(event) { event.accepted = host.stack.confirm_top() }
            Keys.onEnterPressed: function(event) { event.accepted = host.stack.confirm_top() }
            // The newest entry takes the keyboard focus from whatever held it.
            Component.onCompleted: if (focus) forceActiveFocus()

            FocusTrap {
                scope: entry
                active: entry.index >= 0 && entry.index === host.stack.count - 1
            }

            Rectangle {
                anchors.fill: parent
                color: host.scrim
                opacity: 0.5
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onPressed: host.stack.cancel_top()
                }
            }
            Loader {
                id: content
                anchors.centerIn: parent
                focus: true
                // Gone once the entry leaves the stack (its index turns -1), before the Repeater lets the
                // entry go: a bound delegate keeps its bindings while it is taken out of the window, and a
                // dialog that went on laying itself out for the lost window would read items being released.
                active: entry.index >= 0
                Component.onCompleted: if (String(entry.source) !== "") setSource(entry.source, { "view": entry.view })
            }
        }
    }
}
