import QtQuick
import Halvex

// A list tab in portrait: behind, 16 from the top, the table card filling the tab; in front, at the
// bottom, the filter row, the footer and the floating toolbar, as small as their content.
Item {
    id: root
    objectName: "invoicePortraitTab"
    property Component table: null
    property TextController controller: null
    property var filterAction: null
    property Component filterRow: null
    property Component footer: null
    property Component actions: null
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property alias bottomColumn: bottom
    readonly property alias section: section

    ShrinkableTableSection {
        id: section
        objectName: "invoiceTableSection"
        y: 16
        width: parent.width
        height: Math.max(0, parent.height - 16)
        screenWidth: root.screenWidth
        table: root.table
    }
    Column {
        id: bottom
        objectName: "portraitBottom"
        anchors.bottom: parent.bottom
        width: parent.width
        Loader {
            objectName: "portraitFilterRow"
            active: root.filterRow !== null
            width: parent.width
            sourceComponent: root.filterRow
        }
        Loader {
            objectName: "portraitFooter"
            active: root.footer !== null
            width: parent.width
            sourceComponent: root.footer
        }
        InvoiceFloatingToolbar {
            width: parent.width
            controller: root.controller
            filterAction: root.filterAction
            actions: root.actions
            screenWidth: root.screenWidth
        }
    }
}
