import QtQuick
import Halvex

// The content of a medium tile: the short name and the compact time line.
AppointmentViewL {
    compact: true
}
