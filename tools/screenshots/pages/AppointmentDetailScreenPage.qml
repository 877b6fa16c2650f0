import QtQuick
import Halvex

// The appointment page over the whole window, with the dialog layer; the harness's filler fills each
// content it builds.
Rectangle {
    id: page
    color: ThemeHelpers.canvasColor
    property QtObject filler: null
    readonly property alias screen: screen
    AppointmentDetailScreen {
        id: screen
        objectName: "appointmentDetailScreen"
        anchors.fill: parent
        prepare: (model, appointment) => page.filler.fill(model, appointment)
    }
    DialogLayer {}
}
