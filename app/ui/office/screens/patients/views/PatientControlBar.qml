import QtQuick
import Halvex

// The landscape list's control bar: the search field with its filter button and the primary button
// "Patient erstellen" (hero tag "patient_null"). Enter in the search field creates a patient with the
// typed name once the list is loaded and nobody matches.
Item {
    id: root
    objectName: "patientControlBar"
    required property TextController controller
    property var filterAction: null
    property bool hasRows: false
    property bool loaded: false
    // function(): opens the wizard with the search text and empties the search.
    property var createAction: null

    function submit(text) {
        if (loaded && !hasRows && String(text).trim() !== "" && typeof createAction === "function") createAction()
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.height + 16

    Row {
        id: row
        width: parent.width
        spacing: 16
        FieldOutlinedSearch {
            objectName: "patientsSearchField"
            width: Math.max(0, row.width - add.width - 16)
            controller: root.controller
            showFilterButton: root.filterAction !== null
            filterAction: root.filterAction
            onSubmitted: text => root.submit(text)
        }
        ButtonPrimary {
            id: add
            objectName: "patient_null"
            anchors.verticalCenter: parent.verticalCenter
            icon: Icons.Plus
            label: "Patient erstellen"
            pressAction: function() { if (typeof root.createAction === "function") root.createAction() }
        }
    }
}
