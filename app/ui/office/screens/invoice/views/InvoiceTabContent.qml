import QtQuick
import Halvex

// The body of a list tab. Landscape: 16 above the search row (the search field with its filter button
// when a filter action is given, focused when first shown, then the trailing action), the filter row,
// 8, and the table card filling the rest. Portrait: InvoicePortraitTab with the filter row, the footer
// and the actions above the floating toolbar; the trailing action is not shown there.
Item {
    id: root
    property bool portrait: false
    property Component table: null
    property TextController controller: null
    property var filterAction: null
    property Component filterRow: null
    property Component trailingAction: null
    property Component portraitActions: null
    property Component portraitFooter: null
    property real screenWidth: Window.width > 0 ? Window.width : width

    Loader {
        anchors.fill: parent
        sourceComponent: root.portrait ? portraitBody : landscapeBody
    }
    Component {
        id: portraitBody
        InvoicePortraitTab {
            table: root.table
            controller: root.controller
            filterAction: root.filterAction
            filterRow: root.filterRow
            footer: root.portraitFooter
            actions: root.portraitActions
            screenWidth: root.screenWidth
        }
    }
    Component {
        id: landscapeBody
        Item {
            Column {
                id: top
                y: 16
                width: parent.width
                Item {
                    objectName: "invoiceSearchRow"
                    x: 20
                    width: parent.width - 40
                    height: Math.max(search.implicitHeight, trailing.height) + 8
                    FieldOutlinedSearch {
                        id: search
                        objectName: "invoiceSearch"
                        width: Math.max(0, parent.width - (trailing.item ? trailing.width + 8 : 0))
                        controller: root.controller
                        autofocus: true
                        showFilterButton: typeof root.filterAction === "function"
                        filterAction: root.filterAction
                    }
                    Loader {
                        id: trailing
                        objectName: "trailingAction"
                        active: root.trailingAction !== null
                        anchors.right: parent.right
                        y: Math.max(0, (search.implicitHeight - height) / 2)
                        sourceComponent: root.trailingAction
                    }
                }
                Loader {
                    objectName: "filterRow"
                    active: root.filterRow !== null
                    x: 20
                    width: parent.width - 40
                    sourceComponent: root.filterRow
                }
                Item { width: 1; height: 8 }
            }
            ShrinkableTableSection {
                objectName: "invoiceTableSection"
                y: top.y + top.height
                width: parent.width
                height: Math.max(0, parent.height - y)
                screenWidth: root.screenWidth
                table: root.table
            }
        }
    }
}
