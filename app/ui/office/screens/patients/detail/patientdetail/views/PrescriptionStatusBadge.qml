import QtQuick
import Halvex

// The status pill of a prescription ("Aktiv", "Abrechenbar", …) with its colour and tooltip, as the
// page model gives them for the status.
StatusPill {
    objectName: "prescriptionStatusBadge"
    property string status: ""
    property string statusColor: "#318843"
    property string statusTooltip: ""
    label: status
    color: statusColor
    tooltip: statusTooltip
}
