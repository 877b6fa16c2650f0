import QtQml

// One filter choice of a section header's filter row (shown by the list pages).
QtObject {
    property string label: ""
    property bool selected: false
    property var selectAction: null
    property color color: "transparent"
}
