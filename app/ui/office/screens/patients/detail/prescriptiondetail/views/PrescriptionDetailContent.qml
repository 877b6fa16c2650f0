import QtQuick
import Halvex

// The overview of one prescription: the hints of a new one, the deadline warnings, and the section grid
// in one to three columns by the window's width; an orphan shows only its appointments and the
// administration. validate() runs the form's checks for the save action.
Column {
    id: root
    objectName: "prescriptionDetailContent"
    property PrescriptionDetailPage model: null
    property bool showAdminSection: true
    // Inside another page: without the sections of a patient without active prescription and of the
    // patient's prescription history.
    property bool embedded: false
    // The differences to the patient record (only on the prescription's own page).
    property bool showPatientDiffSection: !embedded
    // Opens the scanner (the banner, its scan chip and "Rezept jetzt scannen").
    property var scanAction: null
    property real screenWidth: Window.width > 0 ? Window.width : width
    readonly property var ov: model ? model.overview : ({})
    readonly property var gkv: model ? model.gkv : ({})
    readonly property bool editing: model ? model.editing : false
    readonly property int columns: screenWidth >= 1100 ? 3 : screenWidth >= 700 ? 2 : 1
    readonly property alias grid: grid

    spacing: 16

    function validate() {
        let ok = true
        if (details.visible && !details.validate()) ok = false
        if (doctorSection.visible && !doctorSection.validate()) ok = false
        return ok
    }

    NoActivePrescriptionSection {
        width: root.width
        visible: !root.embedded && !!root.ov.showNoActive
        patientName: root.ov.patientName || ""
    }
    NewPrescriptionHintSection {
        width: root.width
        visible: !!root.ov.showNewHint
        fromScan: !!root.ov.isNewFromScan
        scanAction: root.scanAction
    }
    Section {
        objectName: "scanCarryoverNotice"
        width: root.width
        visible: !!root.ov.showCarryover
        title: "Hinweise"
        icon: Icons.Info
        borderColor: "#318843"
        padding: 16
        TextBodyLarge {
            width: parent.width
            wrapMode: Text.WordWrap
            color: ThemeHelpers.onPrimary
            text: "Bestehendes nicht ausgefülltes Rezept gefunden — Daten aus dem gescannten Rezept übernommen."
        }
    }
    PrescriptionDeadlineWarningsSection {
        width: root.width
        visible: !root.ov.orphan && (root.ov.deadlineWarnings || []).length > 0
        warnings: root.ov.deadlineWarnings || []
    }
    PrescriptionCompletenessBanner {
        id: banner
        width: root.width
        visible: !!root.ov.stored && !root.ov.orphan
        model: root.model
        scanAction: root.scanAction
    }
    PatientDiffSection {
        id: patientDiffs
        width: root.width
        visible: root.showPatientDiffSection && !!root.ov.showPatientDiffs
        diffs: root.ov.patientDiffs || []
        applyAction: key => root.model.applyPatientDiff(key)
        dismissAction: key => root.model.dismissPatientDiff(key)
        applyAllAction: keys => root.model.applyAllPatientDiffs(keys)
        dismissAllAction: keys => root.model.dismissAllPatientDiffs(keys)
    }
    AppointmentsSection {
        width: root.width
        visible: !!root.ov.orphan
        model: root.model
    }

    SectionMasonry {
        id: grid
        objectName: "sectionGrid"
        visible: !root.ov.orphan
        width: root.width
        columns: root.columns

        AppointmentsSection {
            objectName: "gridAppointments"
            visible: !!root.ov.stored
            model: root.model
        }
        PrescriptionDetailsSection {
            id: details
            objectName: "gridDetails"
            model: root.model
        }
        PrescriptionTreatmentsSection {
            objectName: "gridTreatments"
            model: root.model
        }
        PatientInfoSection {
            objectName: "gridPatient"
            model: root.model
        }
        DoctorInfoSection {
            id: doctorSection
            objectName: "gridDoctor"
            model: root.model
        }
        OfficeInfoSection {
            objectName: "gridOffice"
            model: root.model
        }
        GkvInfoSection {
            objectName: "gridGkvInfo"
            visible: !!root.gkv.showInfo
            model: root.model
        }
        GkvCoPaymentSection {
            objectName: "gridGkvCoPayment"
            visible: !!root.gkv.showCoPayment
            model: root.model
        }
        GkvBackSideSection {
            objectName: "gridGkvBackSide"
            visible: !!root.gkv.showBackSide
            model: root.model
        }
        PrescriptionImageSection {
            objectName: "gridImage"
            model: root.model
            visible: !!root.ov.showImage
            scanUrl: root.ov.scanUrl || ""
            pendingImage: root.ov.pendingImage || ""
            isPdf: !!root.ov.isPdf
        }
        PatientPrescriptionHistorySection {
            objectName: "gridHistory"
            visible: !root.embedded && !!root.ov.showHistory
            model: root.model
        }
        PrescriptionAdmin {
            objectName: "gridAdmin"
            visible: root.showAdminSection && !!root.ov.showAdmin
            model: root.model
        }
    }

    PrescriptionAdmin {
        objectName: "orphanAdmin"
        width: root.width
        visible: !!root.ov.orphan && root.showAdminSection && !!root.ov.showAdmin
        model: root.model
    }
}
