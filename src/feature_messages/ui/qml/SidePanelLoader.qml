import QtQuick
import Tavix.Messages

// The Loader of the page's side panel. The panel reads the view, the server's people and the hover's hold
// from it: a component the page's Loader makes sees none of the page's ids.
Loader {
    required property MessagesView view
    required property ServerPeople people
    // Shared by the thread's rows with the conversation's (see RowMenuHold).
    property RowMenuHold menuHold: null
}
