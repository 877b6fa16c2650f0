import QtQuick
import Halvex

// The content of the narrowest tile: the initials stacked, centred in the tile and cut at its edges.
AppointmentNameView {
    property color darkColor: "black"

    objectName: "appointmentViewXS"
    variant: "initialsStacked"
}
