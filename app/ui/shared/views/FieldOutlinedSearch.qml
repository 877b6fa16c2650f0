import QtQuick
import Halvex

// The search box of the lists and pickers: "Suchen", a search icon, the clear button and, when the
// caller filters, the filter button while empty. Lists filter by listening to the controller.
FieldOutlinedText {
    id: root
    objectName: "fieldOutlinedSearch"
    hint: "Suchen"
    keyboardType: Qt.ImhNone
    minLines: 1
    maxLines: 1
    fillColor: ThemeHelpers.primaryContainer
    showClearButton: true
    isPassword: false
    prefixIcon: FieldIcons.Search
}
