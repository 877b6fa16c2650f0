import QtQuick
import Halvex

// The status circle of a tile with its tooltip: colour, icon and text from the tile model, the
// spinner while the status is being written.
TooltipDefault {
    id: root
    required property var model
    property color darkColor: "black"
    property var statusCycleAction: null

    objectName: "appointmentStatusView"
    message: model.statusTooltip
    backgroundColor: darkColor
    textStyle: ThemeHelpers.bodyMediumOnPrimary
    width: 24
    height: 24

    StatusCircle {
        icon: root.model.statusIcon
        iconColor: root.model.statusIconColor
        hasBackground: root.model.statusHasBackground
        backgroundColor: root.model.statusBackground
        busy: root.model.statusBusy
        tapAction: root.model.statusBusy ? null : root.statusCycleAction
    }
}
