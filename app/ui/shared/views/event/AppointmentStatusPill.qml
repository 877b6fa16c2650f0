import QtQuick
import Halvex

// The coloured status pill of an appointment (a QVariant holding an AppointmentWithDetails).
StatusPill {
    id: root
    property var appointment: null
    readonly property AppointmentTileModel model: tileModel

    AppointmentTileModel {
        id: tileModel
        appointment: root.appointment
    }
    objectName: "appointmentStatusPill"
    label: tileModel.pillLabel
    color: tileModel.pillColor
    tooltip: tileModel.pillTooltip
    textColor: "white"
    outlined: false
}
