import QtQuick
import Halvex

// "Rezept": the prescription's content as on its own page, embedded (no administration, history or
// no-prescription sections); the shown appointment's row is marked and leads back to the overview.
Flickable {
    id: root
    objectName: "prescriptionTab"
    property AppointmentDetailPage page: null
    readonly property var prescriptionPage: page ? page.prescriptionPage : null

    Component.onCompleted: if (root.page) root.page.openPrescriptionTab()
    Component.onDestruction: if (root.page) root.page.closePrescriptionTab()

    contentWidth: width
    contentHeight: content.height + 16 + 80 + 16
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    PrescriptionDetailContent {
        id: content
        x: 16
        y: 16
        width: root.width - 32
        model: root.prescriptionPage
        showAdminSection: false
        embedded: true
        screenWidth: root.width
    }
}
