import QtQuick
import Halvex

// The picker's "Patient erstellen": the new-patient wizard with the search text and the slot.
Item {
    id: root
    objectName: "patientButtons"
    property var createAction: null

    implicitWidth: button.implicitWidth + 8
    implicitHeight: button.implicitHeight
    width: implicitWidth
    height: implicitHeight

    ButtonPrimary {
        id: button
        objectName: "patientCreateButton"
        icon: Icons.Plus
        label: "Patient erstellen"
        pressAction: function() { if (typeof root.createAction === "function") root.createAction() }
    }
}
