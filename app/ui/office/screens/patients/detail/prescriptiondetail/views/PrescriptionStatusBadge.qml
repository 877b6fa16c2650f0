import QtQuick
import Halvex

// The status pill of one of a patient's prescriptions ("Aktiv", "Abrechenbar", …).
StatusPill {
    objectName: "prescriptionStatusBadge"
    property string status: ""
    property string statusColor: "#318843"
    property string statusTooltip: ""
    label: status
    color: statusColor
    tooltip: statusTooltip
}
