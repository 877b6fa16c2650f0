import QtQml

// One chip of the filter bar; selectedAction receives the chip's new selected state.
QtObject {
    property string label: ""
    property bool selected: false
    // function(bool).
    property var selectedAction: null
}
