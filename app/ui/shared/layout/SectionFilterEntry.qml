import QtQuick

// One chip of a SectionFilterRow: its label, whether it is selected, the action that takes the new
// selection and the colour of its border and selected fill (transparent: the theme's primary colour).
QtObject {
    property string label: ""
    property bool selected: false
    // function(bool).
    property var selectedAction: null
    property color color: "transparent"
}
