import QtQuick
import Halvex

// The portrait list's floating toolbar: the search field with its filter button, "Patient erstellen"
// (icon and label on screens wider than 700, else the icon; hero tag "patient_null") and the help
// button. Enter follows the control bar's rule.
Item {
    id: root
    objectName: "patientsFloatingToolbar"
    required property TextController controller
    property var filterAction: null
    property bool hasRows: false
    property bool loaded: false
    property var createAction: null
    property real screenWidth: Window.width > 0 ? Window.width : width

    function submit(text) {
        if (loaded && !hasRows && String(text).trim() !== "" && typeof createAction === "function") createAction()
    }
    function create() { if (typeof createAction === "function") createAction() }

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
            spacing: 16
            FieldOutlinedSearch {
                objectName: "patientsSearchField"
                width: Math.max(0, row.width - addSlot.width - help.width - 32)
                controller: root.controller
                showFilterButton: root.filterAction !== null
                filterAction: root.filterAction
                onSubmitted: text => root.submit(text)
            }
            Item {
                id: addSlot
                objectName: "patient_null"
                anchors.verticalCenter: parent.verticalCenter
                width: root.screenWidth > 700 ? addText.width : addIcon.width
                height: Math.max(addText.height, addIcon.height)
                ButtonIconText {
                    id: addText
                    objectName: "addTextButton"
                    visible: root.screenWidth > 700
                    icon: Icons.Plus
                    label: "Patient erstellen"
                    pressAction: root.create
                }
                ButtonIcon {
                    id: addIcon
                    objectName: "addIconButton"
                    visible: root.screenWidth <= 700
                    icon: Icons.Plus
                    color: ThemeHelpers.onPrimary
                    pressAction: root.create
                }
            }
            HelpButton {
                id: help
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
