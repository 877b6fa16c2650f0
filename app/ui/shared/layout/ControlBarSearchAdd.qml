import QtQuick
import Halvex

// The control bar of the list pages: the search field with its filter button and, with an add action,
// the filled add button.
Item {
    id: root
    property string heroTag: ""
    property string addLabel: ""
    property var addAction: null
    required property TextController controller
    property var filterAction: null
    property bool filterActive: false
    signal searchChanged(string text)

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.height + 16

    Row {
        id: row
        width: parent.width
        spacing: 16
        FieldOutlinedSearch {
            width: Math.max(0, row.width - (add.visible ? add.width + 16 : 0))
            controller: root.controller
            showFilterButton: root.filterAction !== null
            filterAction: root.filterAction
            borderColor: root.filterActive ? ThemeHelpers.onPrimary : "transparent"
            onEdited: text => root.searchChanged(text)
        }
        ButtonPrimary {
            id: add
            objectName: root.heroTag
            visible: root.addAction !== null
            anchors.verticalCenter: parent.verticalCenter
            icon: Icons.Plus
            label: root.addLabel
            pressAction: root.addAction
        }
    }
}
