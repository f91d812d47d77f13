import QtQuick

// Which of a page's lists has a row that keeps the hover while its menu is open (see RowPointer): while
// one has, the page's other lists hover none, so the window draws one row's toolbar, the menu's.
QtObject {
    // The RowPointer of that list, or null.
    property QtObject by: null
}
