import QtQuick
import Halvex

// "Berichte": with a real prescription its reports as on the prescription page (this appointment's
// entry opens the report, another one its appointment's page); otherwise this appointment's report.
Item {
    id: root
    objectName: "appointmentReportsTab"
    property AppointmentDetailPage model: null
    readonly property var prescriptionPage: model ? model.prescriptionPage : null
    readonly property var p: model ? model.page : ({})

    Component.onCompleted: if (root.model) root.model.openPrescriptionTab()
    Component.onDestruction: if (root.model) root.model.closePrescriptionTab()

    PrescriptionReportsTab {
        anchors.fill: parent
        visible: root.prescriptionPage !== null
        model: root.prescriptionPage
    }
    Flickable {
        visible: root.prescriptionPage === null
        anchors.fill: parent
        contentWidth: width
        contentHeight: card.height + 16 + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Section {
            id: card
            objectName: "ownReportCard"
            x: 16
            y: 16
            width: parent.width - 32
            title: "Bericht"
            subtitle: root.p.title || ""
            icon: 0xE873
            padding: 16
            tapAction: () => root.model.trigger("report")
            TextBodyLarge {
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.p.report || ""
            }
        }
    }
}
