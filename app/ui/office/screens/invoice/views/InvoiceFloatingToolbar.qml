import QtQuick
import Halvex

// The floating bar of a portrait list tab, 16 above and below: the search field (with its filter
// button when a filter action is given, without taking the focus), the tab's actions and the help
// button.
Item {
    id: root
    objectName: "invoiceFloatingToolbar"
    property TextController controller: null
    // function().
    property var filterAction: null
    // The row of action buttons, or null.
    property Component actions: null
    property real screenWidth: Window.width > 0 ? Window.width : width

    width: parent ? parent.width : implicitWidth
    implicitHeight: toolbar.height + 32

    ToolbarFloating {
        id: toolbar
        y: 16
        width: parent.width
        screenWidth: root.screenWidth
        Row {
            id: row
            width: toolbar.rowWidth
            spacing: 8
            FieldOutlinedSearch {
                objectName: "invoiceSearch"
                width: Math.max(0, row.width - help.width - 8 - (actionsLoader.item ? actionsLoader.width + 8 : 0))
                controller: root.controller
                showFilterButton: typeof root.filterAction === "function"
                filterAction: root.filterAction
            }
            Loader {
                id: actionsLoader
                objectName: "portraitActions"
                active: root.actions !== null
                visible: item !== null
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: root.actions
            }
            HelpButton {
                id: help
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
