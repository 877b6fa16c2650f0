import QtQuick
import Halvex

// The two drop zones along the top edge of the calendar: "Abbrechen" ends a drag with nothing
// changed, "Absagen" cancels the dropped appointment.
Item {
    id: root
    objectName: "calendarCancelDropZone"
    // function(appointmentId)
    property var cancelAction: null
    readonly property alias abortZone: abortZone
    readonly property alias cancelZone: cancelZone

    height: 64
    Row {
        anchors.fill: parent
        CalendarDropZone {
            id: abortZone
            objectName: "dropZoneAbort"
            width: root.width / 2
            label: "Abbrechen"
            idleIcon: 0xE5C9
            activeColor: ThemeHelpers.primaryColor
        }
        CalendarDropZone {
            id: cancelZone
            objectName: "dropZoneCancel"
            width: root.width - abortZone.width
            label: "Absagen"
            idleIcon: 0xE872
            activeColor: ThemeHelpers.error
            dropAction: root.cancelAction
        }
    }
}
