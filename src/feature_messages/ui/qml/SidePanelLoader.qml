import QtQuick
import Tavix.Messages

// The Loader of the page's side panel. The panel reads the view and the server's people from it: a
// component the page's Loader makes sees none of the page's ids.
Loader {
    required property MessagesView view
    required property ServerPeople people
}
