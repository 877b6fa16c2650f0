import QtQuick
import Halvex

// The portrait layout's floating bar: the calendar's search field, paging (portrait only), the AI
// scanner and help.
Item {
    id: root
    objectName: "calendarFloatingToolbar"
    property CalendarViewModel viewModel: null
    property bool portrait: true
    property real screenWidth: Window.width > 0 ? Window.width : width

    function call(name) { if (viewModel) viewModel[name]() }

    implicitHeight: toolbar.height + 32

    ToolbarFloating {
        id: toolbar
        y: 16
        width: parent.width
        screenWidth: root.screenWidth
        Row {
            id: row
            width: toolbar.rowWidth
            spacing: 0
            FieldOutlinedSearch {
                objectName: "calendarSearchField"
                width: Math.max(0, row.width - paging.width - scanner.width - help.width)
                controller: root.viewModel ? root.viewModel.searchController : null
            }
            Row {
                id: paging
                visible: root.portrait
                width: visible ? implicitWidth : 0
                leftPadding: 16
                anchors.verticalCenter: parent.verticalCenter
                ButtonIcon {
                    objectName: "toolbarPreviousPage"
                    icon: 0xE5CB
                    color: ThemeHelpers.onPrimary
                    pressAction: () => root.call("previousPage")
                }
                ButtonIcon {
                    objectName: "toolbarNextPage"
                    icon: 0xE5CC
                    color: ThemeHelpers.onPrimary
                    pressAction: () => root.call("nextPage")
                }
            }
            ButtonIcon {
                id: scanner
                objectName: "ai_scanner"
                icon: 0xE65F
                color: ThemeHelpers.onPrimary
                anchors.verticalCenter: parent.verticalCenter
                pressAction: () => Navigation.navigate(root, "AiScannerRoute")
            }
            HelpButton {
                id: help
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
